/*
 * Converts between Windows rectangles and X window places. Going to Windows, it adds the border
 * and the recorded frame sizes to the X geometry. Coming back, it measures the live client area
 * and takes the border off.
 */
#include "xserver/desktop/windows/coordinates.h"

#include "base/win/window.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {

Offset CursorPosition() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

// A null handle gives 0, 0, so places relative to no parent are screen coordinates.
Offset ClientOrigin(HWND hwnd) {
  POINT point{};
  if (hwnd) ClientToScreen(hwnd, &point);
  return {point.x, point.y};
}

RECT ClientRectOnScreen(HWND hwnd) {
  RECT rect = win::ClientRect(hwnd);
  const Offset origin = ClientOrigin(hwnd);
  OffsetRect(&rect, origin.x, origin.y);
  return rect;
}

WindowPlacement NativePlacementFor(const WindowRec& window) {
  const FrameSizes& frame = PrivateOf(window).frame;
  // The origin lies inside the border: with x 100, a border of 2 and a left frame of 4 the window
  // starts at 94.
  const int border = window.borderWidth;
  return {window.origin.x - border - frame.left, window.origin.y - border - frame.top,
          window.width + 2 * border + frame.left + frame.right, window.height + 2 * border + frame.top + frame.bottom};
}

WindowPlacement PlacementFromWindows(const WindowRec& window, int borderWidth) {
  const RECT area = ClientRectOnScreen(HwndOf(window));
  // Only the root has no parent, so a child of the root needs no offset.
  const Offset parent = window.parent->parent ? ClientOrigin(HwndOf(*window.parent)) : Offset{};
  return {area.left - parent.x, area.top - parent.y, win::Width(area) - 2 * borderWidth,
          win::Height(area) - 2 * borderWidth};
}

WindowPlacement CurrentNativePlacement(HWND hwnd, HWND parent) {
  const RECT rect = win::WindowRect(hwnd);
  const Offset origin = ClientOrigin(parent);
  return {rect.left - origin.x, rect.top - origin.y, win::Width(rect), win::Height(rect)};
}

bool IsScreenSized(const WindowRec& window) {
  return window.width + 2 * window.borderWidth == window.screen->width &&
         window.height + 2 * window.borderWidth == window.screen->height;
}

}  // namespace xserver
