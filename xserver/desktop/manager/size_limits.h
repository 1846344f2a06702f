// What a top-level window's size hints, and the desktop, allow of its size and position.
#pragma once

#include <windows.h>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/windows/configure.h"
#include "xserver/desktop/rules/size_hints.h"

namespace xserver {

// For the outer size of the Windows window around an X window with that border.
Size ApplySizeHintsWithFrame(WindowRec& window, Size outer, int borderWidth);
// For the first placement. The corner comes in as the X window's, and goes out as the frame's.
void ApplyPositionHints(WindowRec& window, WindowPlacement& outer);

// For WM_GETMINMAXINFO; the window may be null.
void FillSizeLimits(WindowRec* window, MINMAXINFO& limits);
// For WM_WINDOWPOSCHANGING: true when the size had to change.
bool ConstrainWin32Size(WindowRec& window, WINDOWPOS& position);

// Before a ConfigureWindow is applied; true swallows it.
bool gdiConfigureHook(ClientRec& client, WindowRec& window, const WindowChanges& asked, WindowPlacement& wanted);

// Windows has moved a window manager's frame: asks the manager, in the name of the client window
// inside, for the same move. False when there is no such window.
bool CarryFrameMoveToClient(WindowRec& frame, WindowChanges changes);

}  // namespace xserver
