// Between the places of Windows windows and those of X windows. A Windows window's client area shows
// its X window with the border; in desktop mode root coordinates are screen coordinates.
#pragma once

#include <windows.h>

#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/records/window.h"

namespace xserver {

// The point that a mouse message carries.
inline Offset PointFromParam(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

Offset CursorPosition();
Offset ClientOrigin(HWND hwnd);
RECT ClientRectOnScreen(HWND hwnd);

// Where the Windows window must be to show the X window as it is, relative to its Windows parent.
WindowPlacement NativePlacementFor(const WindowRec& window);
// Where the X window must be to fill the Windows window as that is, given its border width.
WindowPlacement PlacementFromWindows(const WindowRec& window, int borderWidth);

// The Windows window's outer edge, relative to its Windows parent.
WindowPlacement CurrentNativePlacement(HWND hwnd, HWND parent);

// Whether the window, with its border, is exactly as large as the screen.
bool IsScreenSized(const WindowRec& window);

}  // namespace xserver
