// Bringing up, and taking down, the Windows side of the one running server.
#pragma once

#include <functional>
#include <string>

namespace xserver {

// `mailboxOpen` is called as soon as a second start could find this server. True when the server may run.
bool InitServerInstance(const std::string& commandLine, int showCommand, const std::function<void()>& mailboxOpen);
// Also after a failed start.
void ShutdownServerInstance();

}  // namespace xserver
