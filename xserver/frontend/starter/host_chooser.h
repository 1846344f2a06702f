// The window that lists the display managers willing to give a login session, after a broadcast or indirect query,
// so that the user can choose one of them.
#pragma once

#include <windows.h>

namespace xserver {

// Opens the chooser; while the start-up broadcast is waiting for an answer, its own variant.
void ShowHostChooser();
// Opens the chooser when it is not open, and adds the hosts that have answered since.
void RefreshHostChooser();
void CloseHostChooser();
HWND HostChooserHandle();

void InstallHostChooser();

}  // namespace xserver
