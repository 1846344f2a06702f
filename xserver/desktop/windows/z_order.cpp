#include "xserver/desktop/windows/z_order.h"

#include "base/scope_guard.h"
#include "base/win/window.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/private_messages.h"
#include "xserver/desktop/windows/placement.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/device/native_regions.h"

namespace xserver {
namespace {

constexpr UINT kOnlyRestack = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

HWND catchUpPostedTo = nullptr;
bool restackingTransients = false;

// Whether it takes part in both orders.
bool IsStacked(const WindowRec& window) {
  return window.realized && window.windowMode != WindowMode::Inferior &&
         (WindowLacksOwnHwnd(window) || HasState(window, WindowState::Shown));
}

// Both start at `window` itself.
WindowRec* StackedAtOrBelow(WindowRec* window) {
  while (window && !IsStacked(*window)) window = window->nextSib;
  return window;
}

WindowRec* StackedAtOrAbove(WindowRec* window, const WindowRec* except = nullptr) {
  while (window && (window == except || !IsStacked(*window))) window = window->prevSib;
  return window;
}

bool IsTopmost(HWND hwnd) { return GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST; }

// Where the top of the X stack is. A window manager does not push its windows over the program in use.
HWND TopOfXWindows() {
  if (WindowsManages() || GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == GetCurrentThreadId())
    return HWND_TOP;
  HWND last = HWND_TOP;
  for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    const WindowRec* window = LookupWindowByHwndNoCheck(hwnd);
    if (window && IsStacked(*window)) break;
    last = IsTopmost(hwnd) ? HWND_TOP : hwnd;
  }
  return last;
}

void RestackInWindows(WindowRec& window, WindowRec* nextSib) {
  const HWND hwnd = HwndOf(window);
  const WindowRec* above = StackedAtOrAbove(nextSib ? nextSib->prevSib : window.parent->lastChild, &window);
  if (nextSib == window.nextSib) {
    const bool foreground = GetForegroundWindow() == hwnd;
    if (dispatchState.messagePumpDepth > 0 || (foreground ? above != nullptr : nextSib != nullptr || !above)) return;
  }
  const Nesting changing{desktop.serverChange};
  if (!above) return PlaceBelow(hwnd, IsTopLevel(window) ? TopOfXWindows() : HWND_TOP);
  PlaceBelow(hwnd, nextSib ? HwndOf(*above) : HWND_BOTTOM);
}

void PutAboveScreenWindow(WINDOWPOS& position) {
  position.hwndInsertAfter = GetWindow(ScreenWindow(), GW_HWNDPREV);
  if (position.hwndInsertAfter == position.hwnd) position.flags |= SWP_NOZORDER;
}

void PutBelow(WINDOWPOS& position, HWND above) {
  position.hwndInsertAfter = above;
  position.flags &= ~SWP_NOZORDER;
}

// `LastTopmostWindow`: the last of the windows at the top that stay on top; null when the top one does not.
HWND LastTopmostWindow() {
  HWND last = nullptr;
  for (HWND hwnd = GetTopWindow(nullptr); hwnd && IsTopmost(hwnd); hwnd = GetWindow(hwnd, GW_HWNDNEXT)) last = hwnd;
  return last;
}

// A group raise shows the top X window without activating it; it goes no higher than the windows that stay on top.
bool PlaceBelowTopmost(const WindowRec& window, WINDOWPOS& position) {
  const bool showing = position.flags & SWP_SHOWWINDOW;
  if (!SettingOn(Setting::RaiseWindowGroups) || window.windowMode != WindowMode::TopLevel || !showing ||
      window.parent->firstChild != &window || IsTopmost(position.hwnd) ||
      GetWindow(position.hwndInsertAfter, GW_OWNER) == position.hwnd)
    return false;
  const HWND last = LastTopmostWindow();
  position.hwndInsertAfter = last ? last : HWND_TOP;
  position.flags &= ~SWP_NOZORDER;
  return true;
}

// True when the client has been asked to take the focus itself, in place of an activation.
bool OfferActivation(WindowRec& window, WINDOWPOS& position) {
  const bool showing = position.flags & SWP_SHOWWINDOW;
  if ((position.flags & (SWP_HIDEWINDOW | SWP_NOACTIVATE)) || IsIconic(position.hwnd)) {
    return false;
  }
  if (!window.realized || !SendTakeFocus(window)) return false;
  if (!showing) position.flags |= SWP_NOACTIVATE;
  ++desktop.pendingTakeFocus;
  return true;
}

bool OwnMenuIsOpen(const WindowRec& window) {
  const WindowRec* active = LookupWindowByHwnd(PaletteWindow());
  return active && active != &window && active->realized && active->overrideRedirect &&
         ClientIndexOf(active->id) == ClientIndexOf(window.id);
}

// The owner then goes below the last of them. They move in one batch, so that Windows shows no step between.
void RaiseTransientsFirst(WindowRec& owner, WINDOWPOS& position) {
  constexpr int kBatchSize = 8;
  const base::ScopedValue restacking{restackingTransients, true};
  HDWP batch = BeginDeferWindowPos(kBatchSize);
  // From the very top: a transient there would otherwise end up below its owner.
  for (HWND hwnd = GetTopWindow(nullptr); hwnd && batch; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    WindowRec* window = LookupWindowByHwndNoCheck(hwnd);
    if (!window || window == &owner || !window->realized || TransientFor(*window) != owner.id) continue;
    if (hwnd != position.hwndInsertAfter &&
        !(batch = DeferWindowPos(batch, hwnd, position.hwndInsertAfter, 0, 0, 0, 0, kOnlyRestack)))
      break;
    position.hwndInsertAfter = hwnd;
  }
  // A batch that could not take a window is given up by Windows, and nothing of it is done.
  if (!batch) return;
  const Nesting changing{desktop.serverChange};
  EndDeferWindowPos(batch);
}

void CorrectZOrder(WindowRec& window, WINDOWPOS& position) {
  const bool activating = !(position.flags & SWP_NOACTIVATE);
  const bool inactive = (position.flags & (SWP_HIDEWINDOW | SWP_NOACTIVATE)) || IsIconic(position.hwnd);
  const bool belowTopmost = inactive && PlaceBelowTopmost(window, position);
  const bool tookFocus = !belowTopmost && OfferActivation(window, position);
  const WindowRec* above = StackedAtOrAbove(window.prevSib);
  const bool clientDecides =
      !WindowsManages() || tookFocus || (desktop.pendingTakeFocus > 0 && desktop.grabs.Has(GrabKind::Server));
  if (position.flags & SWP_SHOWWINDOW) {
    if (!HasState(window, WindowState::Iconic) && (above || !belowTopmost))
      PutBelow(position, above ? HwndOf(*above) : HWND_TOP);
  } else if (activating && (clientDecides ? above != nullptr : OwnMenuIsOpen(window))) {
    position.flags |= SWP_NOZORDER;
  }

  const bool followsHints = !(position.flags & SWP_NOZORDER) && SettingOn(Setting::MotifHints);
  if (&window == desktopState.backdrop) {
    if (HasState(window, WindowState::Shown)) position.flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (followsHints) PutAboveScreenWindow(position);
  } else if (followsHints && WindowsManages() && HasState(window, WindowState::OwnsTransients) &&
             !restackingTransients) {
    RaiseTransientsFirst(window, position);
  }
}

// The walk ends at the changed window, or after `stopAt`, a top-level Windows window that need show no X window.
void FollowZOrder(WindowRec& parent, WindowRec* changed, WindowChanges* changes, HWND stopAt = nullptr) {
  WindowRec* expected = StackedAtOrBelow(FirstRealChild(parent));
  if (!expected || !StackedAtOrBelow(expected->nextSib)) return;
  const WindowRec* previous = nullptr;
  for (HWND hwnd = GetTopWindow(parent.parent ? HwndOf(parent) : nullptr); hwnd && expected;
       hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    WindowRec* window = LookupWindowByHwndNoCheck(hwnd);
    if (window && window->parent == &parent && IsStacked(*window)) {
      if (window != expected) {
        WindowChanges own;
        WindowChanges& restack = window == changed && changes ? *changes : own;
        restack.stackMode = previous ? StackMode::Below : StackMode::Above;
        if (previous) restack.sibling = previous->id;
        ConfigureFromWindows(*window, own);
      }
      if (window == changed) return;
      previous = window;
      expected = StackedAtOrBelow(window->nextSib);
    }
    if (hwnd == stopAt) return;
  }
}

}  // namespace

WindowRec* gdiRestackHook(WindowRec& window, WindowRec* nextSib) {
  const bool fromX = desktop.serverChange == 0 && windowManagement.configureFromWindowsDepth == 0;
  const bool inWindows = fromX && HasOwnHwnd(window) && window.realized;
  if (inWindows) RestackInWindows(window, nextSib);
  WindowRec* firstChange = MoveWindowInStack(window, nextSib);
  if (inWindows && !nextSib) CheckBackdropWindow(window);
  // Windows has raised its transients with it; X follows once this change is done.
  if (inWindows && HasState(window, WindowState::OwnsTransients)) ScheduleCatchUp();
  return firstChange;
}

void RestackWin32Windows(WindowRec* changed, WindowChanges* changes) {
  if (ScreenWindowMode() || desktop.serverChange > 0 || !RootWindow()) return;
  if (changed && WindowLacksOwnHwnd(*changed)) {
    // Another program's window: its top-level ancestor is what stands among the root's children in Windows.
    FollowZOrder(*RootWindow(), changed, changes, GetAncestor(HwndOf(*changed), GA_ROOT));
  } else {
    FollowZOrder(changed ? *changed->parent : *RootWindow(), changed, changes);
  }
  KeepScreenWindowAtBottom();
}

void HandleWindowPosChanging(WindowRec* window, WINDOWPOS& position) {
  if (position.hwnd == ScreenWindow()) {
    if (!ScreenWindowMode()) {
      PutBelow(position, HWND_BOTTOM);
      position.flags |= kOnlyRestack;
    } else if (SettingOn(Setting::FullScreen)) {
      position.flags |= SWP_NOMOVE | SWP_NOSIZE;
    }
    return;
  }
  if (!window || !IsTopLevel(*window)) return;
  if (position.hwndInsertAfter == HWND_BOTTOM && !(position.flags & SWP_NOZORDER)) PutAboveScreenWindow(position);
  CorrectZOrder(*window, position);
}

void ScheduleCatchUp() {
  if (std::exchange(catchUpPostedTo, ScreenWindow()) != ScreenWindow())
    PostMessageA(ScreenWindow(), kCatchUpMessage, 0, 0);
}

void CatchUp() {
  catchUpPostedTo = nullptr;
  RestackWin32Windows();
  if (windowManagement.moveSizeDepth == 0) InvalidateDeferredRegions();
}

void PlaceBelow(HWND hwnd, HWND above) {
  if (hwnd != above) SetWindowPos(hwnd, above, 0, 0, 0, 0, kOnlyRestack);
}

bool SavesBits(HWND hwnd) { return GetClassLongA(hwnd, GCL_STYLE) & CS_SAVEBITS; }

void MarkWindowsBeneath(HWND hwnd) {
  NoteWindowsChanged();
  if (!SavesBits(hwnd)) return;
  const BoxRec cover = BoxOf(win::WindowRect(hwnd));
  for (HWND below = GetWindow(hwnd, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
    const WindowRec* window = LookupWindowByHwndNoCheck(below);
    if (window && BoxOf(win::WindowRect(below)).Overlaps(cover))
      PrivateOf(*window).state.Set(WindowState::InvalidateBeneath);
  }
}

}  // namespace xserver
