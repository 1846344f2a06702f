#include "xserver/desktop/windows/placement.h"

#include "base/win/window.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/manager/size_limits.h"
#include "xserver/desktop/private_messages.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/iconic_state.h"
#include "xserver/desktop/windows/native_window.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

bool IsFrontPanel(WindowRec& window) {
  const std::string_view name = InstanceName(FindToplevelProperty(XA_WM_CLASS, window));
  return name == "FrontPanel" || name == "LiteFrontPanel";
}

void KeepClearOfTaskBar(WindowPlacement& place) {
  if (!Display().taskbar) return;
  const RECT bar = win::WindowRect(Display().taskbar);
  if (bar.top > 0) {
    place.y = std::min<int>(place.y, bar.top - place.height);
  } else if (bar.bottom < Display().workArea.y2) {
    place.y = std::max<int>(place.y, bar.bottom);
  }
}

// Otherwise Windows chooses, whatever the hints say.
bool UsesOwnPosition(WindowRec& window) {
  return HasState(window, WindowState::PositionGiven) && SettingOn(Setting::HonourProgramPosition);
}

// The X position, which so far was that of the client area, becomes that of the frame.
void AdjustFirstPlacement(WindowRec& window, WindowPlacement& place, bool frontPanel) {
  const FrameSizes& frame = PrivateOf(window).frame;
  const Size size = ApplySizeHintsWithFrame(window, {place.width, place.height}, 0);
  place = {place.x + frame.left, place.y + frame.top, size.width, size.height};
  if (!IsTopLevel(window)) return;
  ApplyPositionHints(window, place);
  if (frontPanel) KeepClearOfTaskBar(place);
  place.y = std::max<int>(place.y, Display().workArea.y1);
}

// Windows has the last word on where a framed window is, and the frame replaces the X border.
void PlaceAsManager(WindowRec& window, bool frontPanel) {
  GdiWindowPriv& record = PrivateOf(window);
  WindowPlacement place = NativePlacementFor(window);
  place.width -= 2 * window.borderWidth;
  place.height -= 2 * window.borderWidth;
  if (!frontPanel && !UsesOwnPosition(window)) {
    const WindowPlacement chosen = CurrentNativePlacement(record.hwnd, record.parentHwnd);
    place.x = chosen.x;
    place.y = chosen.y;
  }
  if (!record.state.Has(WindowState::Placed)) AdjustFirstPlacement(window, place, frontPanel);
  record.state.Set(WindowState::Placed);
  MoveWindow(record.hwnd, place.x, place.y, place.width, place.height, TRUE);

  WindowChanges changes = ChangesFor(window, PlacementFromWindows(window, 0));
  if (window.borderWidth != 0) changes.borderWidth = 0;
  ConfigureFromWindows(window, changes);
  if (frontPanel && IsTopLevel(window)) CarryFrameMoveToClient(window, changes);
}

void MoveToXGeometry(const WindowRec& window) {
  const WindowPlacement place = NativePlacementFor(window);
  MoveWindow(HwndOf(window), place.x, place.y, place.width, place.height, TRUE);
}

// The Windows window of the sibling right above it in X, when that is a sibling in Windows as well.
HWND HigherSiblingHwnd(const WindowRec& window) {
  const HWND hwnd = HwndOf(window);
  const HWND above = window.prevSib ? HwndOf(*window.prevSib) : nullptr;
  if (!above || above == hwnd || GetAncestor(above, GA_PARENT) != GetAncestor(hwnd, GA_PARENT)) return HWND_TOP;
  return above;
}

// Without a frame the Windows window shows the X window with its border, where X has it.
void PlaceUnframed(const WindowRec& window) {
  const HWND hwnd = HwndOf(window);
  const WindowPlacement place = NativePlacementFor(window);
  SetWindowPos(hwnd, HigherSiblingHwnd(window), place.x, place.y, place.width, place.height, SWP_NOACTIVATE);
  if (IsChildOfOutsideWindow(window)) ShowWindow(hwnd, SW_SHOWNORMAL);
}

void ShowInOutsideWindow(HWND hwnd) {
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The hints may have changed since the Windows window was made, and not every style can be changed. When the new
// one cannot be made, the X window goes on without one, and what would be done to it fails quietly.
void Restyle(WindowRec& window) {
  const GdiWindowPriv& record = PrivateOf(window);
  const WindowStyle style = ComputeWindowStyle(window, true);
  if (!record.hwnd || style != WindowStyle{record.style, record.extendedStyle}) {
    DestroyNativeWindow(window);
    CreateNativeWindow(window, style);
  }
  SetBorderSize(window);
}

void StartIconic(WindowRec& window) {
  PrivateOf(window).state.Set({WindowState::Iconic, WindowState::Shown});
  UpdateTitleAndKind(window);
  ShowWindow(HwndOf(window), SW_SHOWMINNOACTIVE);
}

WmState PrepareForMapping(WindowRec& window, const ClientRec& client) {
  // Windows may have moved the window while it was unmapped.
  gdiInvalidateWindowDC(window);
  const Nesting changing{desktop.serverChange};
  if (HasState(window, WindowState::Iconic)) {
    RestoreForMapping(window);
    return WmState::Normal;
  }
  Restyle(window);
  // Without a Windows window there is no place to read back into X.
  if (!HwndOf(window)) return WmState::Normal;

  const bool frontPanel = IsFrontPanel(window);
  if (!frontPanel && !WindowHasWin32Frame(window)) {
    PlaceUnframed(window);
    return WmState::Normal;
  }
  if (IsChildOfOutsideWindow(window)) ShowInOutsideWindow(HwndOf(window));
  // Under an X window manager the manager places the frames of other clients.
  const bool managed = !IsTopLevel(window) || WindowsManages() || IsWindowManager(client);
  if (!managed && !frontPanel) return WmState::Normal;
  PlaceAsManager(window, frontPanel);
  if (!WindowsManages() || HasState(window, WindowState::RestoreRequested) || !WmHintsOf(window).startsIconic)
    return WmState::Normal;
  StartIconic(window);
  return WmState::Iconic;
}

bool ShouldDeferMapping(const WindowRec& window) {
  return SettingOn(Setting::DeferTopLevelMap) && IsTopLevel(window) && !window.overrideRedirect && WindowsManages() &&
         dispatchState.messagePumpDepth == 0 && desktop.win32Change == 0;
}

// The inside stays where it is on the screen, so it moves within the client area.
void ShiftContents(const WindowRec& window, int oldBorder) {
  GdiDCState* dc = gdiWindowDC(window);
  if (!dc) return;
  dc->RemoveClip();
  BitBlt(dc->Dc(), window.borderWidth, window.borderWidth, window.width, window.height, dc->Dc(), oldBorder, oldBorder,
         SRCCOPY);
}

}  // namespace

bool gdiMapTopLevel(WindowRec& window, ClientRec& client) {
  if (WindowLacksOwnHwnd(window)) SetBorderSize(window);
  if (!HasOwnHwnd(window)) return true;
  if (ShouldDeferMapping(window) && PostMessageA(HwndOf(window), kDeferredMapMessage, 0, 0)) return false;

  const WmState state = desktop.win32Change == 0 ? PrepareForMapping(window, client) : WmState::Normal;
  PrivateOf(window).lastBorderWidth = window.borderWidth;
  SetWindowStateFlag(&window);
  if (IsTopLevel(window)) PrepareSystemMenu(window);
  SetWMState(window, state);
  return state == WmState::Normal;
}

bool gdiPositionWindow(WindowRec& window, int, int) {
  if (!window.viewable || !HasOwnHwnd(window)) return true;
  if (dispatchState.messagePumpDepth > 0 || windowManagement.configureFromWindowsDepth > 0) return true;
  GdiWindowPriv& record = PrivateOf(window);
  const Nesting changing{desktop.serverChange};
  if (NativePlacementFor(window) != CurrentNativePlacement(record.hwnd, record.parentHwnd)) {
    const int oldBorder = std::exchange(record.lastBorderWidth, window.borderWidth);
    if (window.borderWidth < oldBorder) ShiftContents(window, oldBorder);
    MoveToXGeometry(window);
    if (window.borderWidth > oldBorder) ShiftContents(window, oldBorder);
  }
  // It was mapped off the screen.
  if (!record.state.Has(WindowState::Shown)) ShowWindow(record.hwnd, SW_SHOWNA);
  record.state.Set(WindowState::Shown);
  return true;
}

WindowChanges ChangesFor(const WindowRec& window, const WindowPlacement& placement) {
  WindowChanges changes;
  if (placement.x != window.origin.x - window.borderWidth || placement.y != window.origin.y - window.borderWidth) {
    changes.x = placement.x;
    changes.y = placement.y;
  }
  if (placement.width > 0 && placement.height > 0 &&
      (placement.width != window.width || placement.height != window.height)) {
    changes.width = placement.width;
    changes.height = placement.height;
  }
  return changes;
}

void ConfigureFromWindows(WindowRec& window, const WindowChanges& changes) {
  if (changes.ValueMask() == 0) return;
  const Nesting configuring{windowManagement.configureFromWindowsDepth};
  ConfigureWindow(window, changes, ServerClient());
}

}  // namespace xserver
