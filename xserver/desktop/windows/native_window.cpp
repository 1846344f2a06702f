/*
 * Creates, measures, shapes and destroys the Windows window of an X window, and replaces it when
 * the X window changes parents. A GdiWindowPriv record ties the two together and is shared with
 * the Inferior windows inside. Attaching a handle measures its frame, and those sizes then enter
 * into placements, regions and border boxes. Reparenting comes in two halves: the first gives up
 * the old window and leaves a flag for the second, which builds the new one. Creating, moving,
 * shaping and destroying run under desktop.serverChange.
 */
#include "xserver/desktop/windows/native_window.h"

#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/configure.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/device/native_regions.h"

namespace xserver {
namespace {

// Whether the window being reparented had a Windows window, or was in a window manager's frame.
bool reparentedFromWindows = false;

// The walk stops at a descendant that is not Inferior, so that one and everything below it keep
// the records they have.
void SharePrivate(WindowRec& top, const std::shared_ptr<GdiWindowPriv>& record) {
  TraverseTree(top, [&](WindowRec& window) {
    if (&window != &top && window.windowMode != WindowMode::Inferior) return Walk::SkipChildren;
    EmplacePrivateOf<std::shared_ptr<GdiWindowPriv>>(PrivateKind::Window, window, gdiWindowPrivateIndex, record);
    window.serialNumber = NextSerialNumber();
    return Walk::Children;
  });
}

// Windows chooses the corner; the real size follows at map time.
WindowPlacement InitialPlacement() {
  const DisplayMetrics& display = Display();
  return {CW_USEDEFAULT, CW_USEDEFAULT, 2 * (display.clientOffset.x + 2 * display.captionHeight),
          display.captionHeight + display.clientOffsetWithCaption + display.clientOffset.y};
}

// The strip of the Windows frame above the client area, in root coordinates.
BoxRec CaptionBox(const WindowRec& window) {
  BoxRec box = GetWin32OuterBox(window);
  box.y2 = WindowExtents(window).y1;
  return box;
}

// An empty region means no shape, and Windows then shows the whole rectangle. A shape is moved to
// root coordinates, joined by the caption if there is a frame, and then made relative to the outer
// corner, as Windows expects.
win::Region WindowRegionOf(const WindowRec& window) {
  const RegionRec* shape = window.BoundingShape();
  if (!shape) return {};
  RegionRec region = shape->Translated(window.x, window.y);
  if (WindowHasWin32Frame(window)) region |= RegionRec{CaptionBox(window)};
  const BoxRec outer = GetWin32OuterBox(window);
  return gdiRegionToHrgn(region, {-outer.x1, -outer.y1});
}

// A position of 1000 with size 300 between 0 and 1024 becomes 724. What is too large to fit keeps
// its position but not below low, so its beginning stays in reach.
int KeepInside(int position, int size, int low, int high) {
  return std::max(size < high - low ? std::min(position, high - size) : position, low);
}

void MoveAfterReparent(WindowRec& window) {
  // The frame made by Windows replaces the X border, which must be gone before the placement is
  // computed from it.
  if (window.borderWidth != 0) {
    const Nesting configuring{windowManagement.configureFromWindowsDepth};
    ConfigureWindow(window, {.borderWidth = 0}, ServerClient());
  }
  WindowPlacement place = NativePlacementFor(window);
  // Size and corner come from different rules: the size includes the frame, but the frame's corner
  // goes where the X window's own origin was.
  place.x = window.origin.x;
  place.y = window.origin.y;
  if (IsTopLevel(window)) {
    const BoxRec& area = Display().workArea;
    place.x = KeepInside(place.x, place.width, area.x1, area.x2);
    place.y = KeepInside(place.y, place.height, area.y1, area.y2);
  }
  const Nesting changing{desktop.serverChange};
  MoveWindow(HwndOf(window), place.x, place.y, place.width, place.height, FALSE);
}

// The other program repaints its window, not the X window that was inside it, which is white until it is gone.
void LeaveBlankInOutsideWindow(HWND hwnd) {
  // With the default procedure in place, the window's messages no longer run the server's code,
  // and erasing it uses the brush set next.
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
  SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)));
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

// The window keeps a share of the record, so the returned reference outlives the local pointer.
GdiWindowPriv& NewWindowPrivate(WindowRec& window) {
  const auto record = std::make_shared<GdiWindowPriv>();
  SharePrivate(window, record);
  return *record;
}

void ShareParentsPrivate(WindowRec& window) { SharePrivate(window, *SharedWindowPrivate(*window.parent)); }

void AttachHwnd(WindowRec& window, HWND hwnd, WindowStyle style) {
  GdiWindowPriv& record = PrivateOf(window);
  record.hwnd = hwnd;
  record.style = style.style;
  record.extendedStyle = style.extended;
  // These states described an earlier Windows window and say nothing about the new one.
  record.state.Clear({WindowState::Active, WindowState::Shown, WindowState::SystemMenuChanged});
  record.state.Set(WindowState::Framed, window.parent && (StyleHasFrame(style.style) || WindowLacksOwnHwnd(window)));
  // Measuring reads the handle from the record, so it has to follow the assignment above.
  MeasureWin32Frame(window);
  AddHwndResource(hwnd, window);
}

bool CreateNativeWindow(WindowRec& window, WindowStyle style) {
  GdiWindowPriv& record = PrivateOf(window);
  // The origin lies inside the border, so a window at 0, 0 with a border of 3 has the origin 3, 3
  // and counts as not positioned.
  const bool positioned = window.origin.x != window.borderWidth || window.origin.y != window.borderWidth;
  if (positioned || (WindowsManages() && IsScreenSized(window))) record.state.Set(WindowState::PositionGiven);

  // Windows sends messages to the new window before CreateWindowExA returns, so the nesting must
  // already be in force.
  const Nesting changing{desktop.serverChange};
  const WindowPlacement place = record.parentHwnd ? NativePlacementFor(window) : InitialPlacement();
  const HWND hwnd = CreateWindowExA(style.extended, kClientClassName, FormatMessageString(Message::Caption).c_str(),
                                    style.style, place.x, place.y, place.width, place.height, record.parentHwnd,
                                    nullptr, win::ThisModule(), nullptr);
  // On failure the record still has no handle, and DestroyNativeWindow would then do nothing.
  if (!hwnd) return false;
  AttachHwnd(window, hwnd, style);
  if (window.BoundingShape()) gdiSetWindowRegion(window);
  glxHooks.WindowsParentChanged(window);
  return true;
}

void DestroyNativeWindow(WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  const HWND hwnd = record.hwnd;
  if (!hwnd) return;
  // These four steps come first because the record still holds the handle and the handle still
  // leads to the X window.
  ForgetBackdrop(window);
  RevertSystemMenu(window);
  glxHooks.WindowsParentGoing(window);
  gdiReleaseDrawableDC(window);
  // From here on its messages no longer reach the X window.
  RemoveHwndResource(hwnd, window);
  record.hwnd = nullptr;
  record.uncovered.reset();
  {
    const Nesting changing{desktop.serverChange};
    if (IsChildOfOutsideWindow(window)) LeaveBlankInOutsideWindow(hwnd);
    DestroyWindow(hwnd);
  }
  // Whatever still remembers the handle must forget it, here the capture and below the palettes,
  // since Windows may give the same value to a later window.
  if (desktop.captureWindow == hwnd) desktop.captureWindow = nullptr;
  NoteWindowsChanged();
  if (serverPalettes.window == hwnd) serverPalettes.window = nullptr;
  if (!OnWindows95()) gdiReselectStaticUse();
}

void MeasureWin32Frame(const WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  const RECT outer = win::WindowRect(record.hwnd);
  const RECT inner = ClientRectOnScreen(record.hwnd);
  // The sides are taken as equal: an outer width of 208 around a client width of 200 gives 4 each.
  // Top and bottom are measured apart because of the caption.
  const int side = (win::Width(outer) - win::Width(inner)) / 2;
  record.frame = {
      .top = inner.top - outer.top, .bottom = outer.bottom - inner.bottom, .left = side, .right = side, .side = side};
  // Inside another program's window the client area may sit anywhere in the frame.
  if (window.windowMode == WindowMode::Foreign) {
    // With an outer width of 300, a client width of 200 and 30 to its left, the right side gets
    // the remaining 70.
    record.frame.left = inner.left - outer.left;
    record.frame.right = win::Width(outer) - win::Width(inner) - record.frame.left;
  }
}

// Uses the frame sizes from the last measurement, so it is only as current as the last call of
// MeasureWin32Frame.
BoxRec GetWin32OuterBox(const WindowRec& window) {
  const FrameSizes& frame = PrivateOf(window).frame;
  const BoxRec box = WindowExtents(window);
  return MakeBox(box.x1 - frame.left, box.y1 - frame.top, box.x2 + frame.right, box.y2 + frame.bottom);
}

void gdiBorderSizeHook(WindowRec& window) {
  const bool framed = IsTopLevel(window) ? WindowHasWin32Frame(window)
                                         : window.windowMode == WindowMode::Foreign && WindowPrivate(window);
  if (!framed) return;
  // A shaped window keeps its own border region and gains just the caption. One without a shape
  // takes up the whole outer rectangle.
  if (window.BoundingShape()) {
    window.borderSize |= ClippedRegionFromBox(*window.parent, CaptionBox(window));
    gdiSetWindowRegion(window);
  } else {
    window.borderSize = ClippedRegionFromBox(*window.parent, GetWin32OuterBox(window));
  }
}

void ClearBorderForFramed(WindowRec& window, int& borderWidth) {
  if (IsTopLevel(window) && window.realized && WindowHasWin32Frame(window)) borderWidth = 0;
}

void gdiSetWindowRegion(const WindowRec& window) {
  const HWND hwnd = HwndOf(window);
  if (!IsTopLevel(window) || !hwnd) return;
  win::Region wanted = WindowRegionOf(window);
  // GetWindowRgn copies into an existing region, so an empty one is made first. It reports ERROR
  // when the window has no region.
  const win::Region current{CreateRectRgn(0, 0, 0, 0)};
  const bool shaped = GetWindowRgn(hwnd, current) != ERROR;
  // Nothing is done if the window already has the wanted shape, or has none and needs none, which
  // spares a needless repaint.
  if (wanted ? shaped && EqualRgn(wanted, current) : !shaped) return;
  const Nesting changing{desktop.serverChange};
  // After success Windows owns the region, so it is released here. After failure it remains ours
  // and is freed with the variable.
  if (SetWindowRgn(hwnd, wanted, window.realized)) wanted.Release();
  NoteWindowsChanged();
}

void gdiBeginReparent(WindowRec& window) {
  if (ScreenWindowMode() || WindowLacksOwnHwnd(window)) return;
  // Read here because it concerns the old parent and the old Windows window, which gdiEndReparent
  // can no longer see.
  reparentedFromWindows = HasOwnHwnd(window) || window.parent->wmClientWindow;
  if (HasOwnHwnd(window)) {
    DestroyNativeWindow(window);
  } else {
    glxHooks.WindowsParentGoing(window);
  }
}

void gdiEndReparent(WindowRec& window) {
  if (ScreenWindowMode() || WindowLacksOwnHwnd(window)) return;
  const WindowRec& parent = *window.parent;
  // One taken out of an outside window keeps a child window of its own, except on the root: there it is a
  // top-level window again, for a child of the hidden screen window could never be seen.
  const bool embedded =
      parent.windowMode == WindowMode::Foreign || (window.windowMode == WindowMode::Foreign && parent.parent);
  // An ordinary parent draws the window inside its own Windows window, so the record is shared and
  // none is created.
  if (!embedded && parent.parent) {
    window.windowMode = WindowMode::Inferior;
    ShareParentsPrivate(window);
    if (parent.wmClientWindow) PrivateOf(window).frameOffset = {};
    glxHooks.WindowsParentChanged(window);
  } else {
    window.windowMode = embedded ? WindowMode::Foreign : WindowMode::TopLevel;
    NewWindowPrivate(window).parentHwnd = embedded ? HwndOf(parent) : nullptr;
    // Only a window that Windows showed before, or that comes out of a manager's frame, is moved;
    // otherwise it stays where it was created.
    if (CreateNativeWindow(window, ComputeWindowStyle(window, false)) && reparentedFromWindows)
      MoveAfterReparent(window);
  }
  UpdateTitleAndKind(window);
}

}  // namespace xserver
