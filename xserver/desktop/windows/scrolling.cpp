/*
 * Keeps the scroll offset of the screen window, the part of the X screen at its top left corner,
 * within what the window's size leaves hidden. FitScrollBars runs for a new size and
 * ScrollScreenWindow for the bars' messages; both get their limits from ScrollRange. Both change
 * the offset through SetScrollOffset, which also makes drawing state that depends on it stale.
 */
#include "xserver/desktop/windows/scrolling.h"

#include "base/win/window.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/visibility.h"

namespace xserver {
namespace {

constexpr int kLinesPerPage = 8;

// True when that moved the view.
bool SetScrollOffset(Offset offset) {
  // The new offset is stored before anything else, so the steps below already work with it.
  if (std::exchange(desktopState.scroll, offset) == offset) return false;
  SetScrollPos(ScreenWindow(), SB_HORZ, offset.x, TRUE);
  SetScrollPos(ScreenWindow(), SB_VERT, offset.y, TRUE);
  RenewSerialNumbers(*RootWindow());
  gdiInvalidateWindowDC(*RootWindow());
  // Cached visible regions are in root coordinates, which shift with the offset, so they must be
  // computed again.
  NoteWindowsChanged();
  return true;
}

// How far the view can be scrolled. Once one bar is needed, it makes the other necessary too.
Offset ScrollRange() {
  const RECT outer = win::WindowRect(ScreenWindow());
  const Size whole = FramedScreenSize();
  const Offset hidden{whole.width - win::Width(outer), whole.height - win::Height(outer)};
  if (SettingOn(Setting::FramedScreenWindow) || (hidden.x <= 0 && hidden.y <= 0)) return {};
  // The bars themselves cover part of the client area. If 296 columns and no rows are hidden and a
  // bar is 17 thick, the range is 313 by 17. A frameless window has no bars to add.
  const Offset range = hidden + (SettingOn(Setting::FullScreen) ? Offset{} : Display().scrollBarSize);
  return {std::max(range.x, 0), std::max(range.y, 0)};
}

int ScrollTarget(WPARAM wParam, int position, int page, int range) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      return position - page / kLinesPerPage;
    case SB_LINEDOWN:
      return position + page / kLinesPerPage;
    case SB_PAGEUP:
      return position - page;
    case SB_PAGEDOWN:
      return position + page;
    case SB_THUMBPOSITION:
      return HIWORD(wParam);
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return range;
    // SB_THUMBTRACK ends here too, so the view stays put during a drag and moves when
    // SB_THUMBPOSITION reports its end.
    default:
      return position;
  }
}

}  // namespace

void FitScrollBars() {
  const HWND hwnd = ScreenWindow();
  if (IsIconic(hwnd)) return;
  const Offset range = ScrollRange();
  if (!SettingOn(Setting::FullScreen)) {
    SetScrollRange(hwnd, SB_HORZ, 0, range.x, TRUE);
    SetScrollRange(hwnd, SB_VERT, 0, range.y, TRUE);
  }
  const Offset offset = desktopState.scroll;
  // A window that has grown may leave the offset beyond the new range: 313 is pulled back to a
  // range of 100, and everything is painted again.
  if (SetScrollOffset({std::min(offset.x, range.x), std::min(offset.y, range.y)})) InvalidateRect(hwnd, nullptr, FALSE);
}

void ScrollScreenWindow(UINT message, WPARAM wParam) {
  const RECT client = win::ClientRect(ScreenWindow());
  const bool horizontal = message == WM_HSCROLL;
  const auto axis = horizontal ? &Offset::x : &Offset::y;
  const int range = ScrollRange().*axis;
  const Offset before = desktopState.scroll;
  Offset after = before;
  // ScrollTarget may overshoot: in a client area 800 wide a line is 100, so from 250 it gives 350,
  // which a range of 313 cuts to 313.
  after.*axis =
      std::clamp(ScrollTarget(wParam, before.*axis, horizontal ? client.right : client.bottom, range), 0, range);
  if (!SetScrollOffset(after)) return;
  if (GdiDCState* dc = gdiWindowDC(*RootWindow())) dc->RemoveClip();
  // The picture moves against the offset: from 250 to 313 it goes 63 to the left, and only the
  // strip laid bare is invalidated.
  ScrollWindowEx(ScreenWindow(), before.x - after.x, before.y - after.y, nullptr, nullptr, nullptr, nullptr,
                 SW_INVALIDATE);
}

void RenewSerialNumbers(WindowRec& top) {
  TraverseTree(top, [](WindowRec& window) {
    // Nothing below a window that is not viewable can be viewable, so the whole branch is left
    // out.
    if (!window.viewable) return Walk::SkipChildren;
    window.serialNumber = NextSerialNumber();
    return Walk::Children;
  });
}

}  // namespace xserver
