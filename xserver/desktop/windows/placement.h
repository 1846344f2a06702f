// Puts a Windows window where its X window is: when that is mapped, and whenever it is configured.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/windows/configure.h"

namespace xserver {

// False leaves the window unmapped: it starts as an icon, or is mapped later from the message loop.
bool gdiMapTopLevel(WindowRec& window, ClientRec& client);
bool gdiPositionWindow(WindowRec& window, int x, int y);

// The changes that give the window that placement.
WindowChanges ChangesFor(const WindowRec& window, const WindowPlacement& placement);
// Configures an X window to follow Windows, past any window manager.
void ConfigureFromWindows(WindowRec& window, const WindowChanges& changes);

}  // namespace xserver
