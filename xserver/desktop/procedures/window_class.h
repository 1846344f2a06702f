// The class of every Windows window that shows X windows. Its procedure is where Windows events enter
// the server outside the dispatch of requests.
#pragma once

namespace xserver {

// Once for each generation.
bool RegisterClientWindowClass();
void UnregisterClientWindowClass();

}  // namespace xserver
