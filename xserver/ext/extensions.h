// The list of the server's protocol extensions.
#pragma once

namespace xserver {

// Has the core start the extensions in every generation. Called once, before the first.
void InstallExtensions();

}  // namespace xserver
