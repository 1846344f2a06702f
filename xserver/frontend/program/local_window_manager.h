// The server's own window manager, lumwm, started beside the server and stopped through a root-window property.
#pragma once

namespace xserver {

// False when the program is missing or could not be started.
bool StartLocalWindowManager();
// Asks it to end; nothing unless it was found at the last start.
void StopLocalWindowManager();
// The window manager that has the root is this server's own.
bool IsLocalWindowManagerRunning();
void InstallLocalWindowManager();

}  // namespace xserver
