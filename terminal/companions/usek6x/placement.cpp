#include "terminal/companions/usek6x/placement.h"

#include <algorithm>

#include "base/win/window.h"

namespace terminal::usek {
namespace {

RECT WorkAreaNear(const RECT& rect) {
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

}  // namespace

RECT RectInParent(HWND window) {
  RECT rect = win::WindowRect(window);
  MapWindowPoints(nullptr, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void PlaceAt(HWND window, const RECT& frame) {
  SetWindowPos(window, nullptr, frame.left, frame.top, win::Width(frame), win::Height(frame),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveBy(HWND window, int right, int down) {
  const RECT frame = RectInParent(window);
  SetWindowPos(window, nullptr, frame.left + right, frame.top + down, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GrowBy(HWND window, int wider, int taller) {
  const RECT frame = RectInParent(window);
  PlaceAt(window, {frame.left, frame.top, frame.right + wider, frame.bottom + taller});
}

RECT FitToScreen(RECT rect) {
  const RECT work = WorkAreaNear(rect);
  const LONG width = std::clamp(win::Width(rect), 0, win::Width(work));
  const LONG height = std::clamp(win::Height(rect), 0, win::Height(work));
  const LONG left = std::clamp(rect.left, work.left, work.right - width);
  const LONG top = std::clamp(rect.top, work.top, work.bottom - height);
  return {left, top, left + width, top + height};
}

void CenterOver(HWND window, HWND other) {
  RECT frame = win::WindowRect(window);
  const bool seen = other && IsWindowVisible(other) && !IsIconic(other);
  const RECT over = seen ? win::WindowRect(other) : WorkAreaNear(frame);
  OffsetRect(&frame, (over.left + over.right - frame.left - frame.right) / 2,
             (over.top + over.bottom - frame.top - frame.bottom) / 2);
  frame = FitToScreen(frame);
  SetWindowPos(window, nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Switching redrawing on also shows a window, so one that is hidden is left alone.
RepaintHold::RepaintHold(HWND window) : window_(IsWindowVisible(window) ? window : nullptr) {
  if (window_) SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
}

RepaintHold::~RepaintHold() {
  if (!window_) return;
  SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace terminal::usek
