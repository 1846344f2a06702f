/*
 * Carries out what arrives as messages from the desktop watch: windows about to move or moved, the
 * pointer, clicks on the desktop, and move loops. HandleWatchReport unpacks the message and passes
 * it to a handler, which looks the window up among the X windows. What follows depends on whether
 * it is an ordinary X window, one of mode Foreign, or no X window. Minimizing takes two messages:
 * the first only sets a state, and a later position change acts on it.
 */
#include "xserver/desktop/procedures/watch_reports.h"

#include "base/win/window.h"
#include "xserver/companions/desktop_watch/desktop_watch.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/mouse.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/iconic_state.h"
#include "xserver/desktop/windows/outside_windows.h"
#include "xserver/desktop/windows/position_changes.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/scrolling.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/windows/covered_areas.h"

namespace xserver {
namespace {

// A window manager's windows lower than this are labels, which never take the focus.
constexpr int kTallestLabel = 31;

// Gives null both for a handle without an X window and for an X window of another mode, so callers
// need just one test.
WindowRec* LookupEmbedded(HWND hwnd) {
  WindowRec* window = LookupWindowByHwnd(hwnd);
  return window && window->windowMode == WindowMode::Foreign ? window : nullptr;
}

void OnWindowChanging(const WINDOWPOS& position) {
  WindowRec* window = LookupWindowByHwnd(position.hwnd);
  if (!window) {
    // This must happen before the move, while the areas about to be covered still show their
    // contents.
    gdiSaveCoveredAreas(position.hwnd, position);
  } else if (HasState(*window, WindowState::MinimizeRequested)) {
    // kMinimizingMessage has set this state earlier; without it a position change is no reason to
    // iconify.
    IconifyFromWin32(*window);
  }
}

void OnWindowChanged(const WINDOWPOS& position) {
  const WindowRec* shown = LookupWindowByHwnd(position.hwnd);
  // Windows parks a minimized window far off the screen, and that place must not be taken for its
  // position in X.
  if (WindowRec* window = LookupEmbedded(position.hwnd); window && !IsIconic(position.hwnd)) {
    RenewSerialNumbers(*window);
    // The Windows windows inside it have moved with it, and were not told.
    TraverseTree(*window, [](WindowRec& inner) {
      gdiInvalidateWindowDC(inner);
      return Walk::Children;
    });
    HandleWindowPosChanged(*window, position);
  }
  // Done for whatever window moved, X or not, since either can uncover what lies beneath.
  MarkWindowsBeneath(position.hwnd);
  // Right below the screen window another program's window is below every X window.
  if (!shown && position.hwndInsertAfter != ScreenWindow()) RestackWin32Windows();
  // What was withheld may have come into view.
  if (windowManagement.moveSizeDepth == 0) InvalidateDeferredRegions();
}

// Decides whether the focus may follow the pointer into this window. Null stands for a window that
// is not X's and is accepted, once the tests of the setting, the grabs and the mode are passed.
bool PointerFocusApplies(WindowRec* window) {
  if (!SettingOn(Setting::PointerFocus) || !desktop.grabs.Empty() || ScreenWindowMode()) return false;
  if (!window) return true;
  // Menus and tips of a program would take the focus from the window that they serve.
  if (window->overrideRedirect) return false;
  // When Windows does not manage the windows, one of height 31 is refused unless it is the palette
  // window or has a client window; one of height 32 is accepted.
  return WindowsManages() || HwndOf(*window) == PaletteWindow() || window->height > kTallestLabel ||
         FindClientWindow(*window);
}

void OnPointer(HWND under, Offset position) {
  WindowRec* window = LookupWindowByHwnd(under);
  bool handled = false;
  {
    // The block limits the count to the ztctrl call: activations made there count as the server's
    // own change, and what follows does not.
    const Nesting changing{desktop.serverChange};
    handled = ztctrl::PointerReported(under, {position.x, position.y}, window != nullptr, PointerFocusApplies(window));
  }
  KeepScreenWindowAtBottom();
  if (handled || ScreenWindowMode() || !dispatchState.serverRunning) return;
  // An ordinary X window gets mouse messages of its own, which ClientWindowMessage forwards, so
  // motion relayed from here would come twice.
  if (window && window->windowMode != WindowMode::Foreign) return;
  // The cursor belongs to the other program.
  std::optional<Nesting> relaying;
  // Raised only when no X window is under the pointer, and held until the function returns, so
  // that HandleMouseMotion runs with the count raised.
  if (!window) relaying.emplace(desktopState.pointerRelayCount);
  HandleMouseMotion(position);
}

// The class of the window alone does not prove it is the desktop, since folder windows can hold
// the same list in a SHELLDLL_DefView. Only the Progman parent two levels up tells them apart.
bool IsDesktopIconView(HWND hwnd) {
  const std::string className = win::WindowClassName(hwnd);
  const HWND view = GetParent(hwnd);
  return (className == "SysListView32" || className == "Internet Explorer_Server") &&
         win::WindowClassName(view) == "SHELLDLL_DefView" && win::WindowClassName(GetParent(view)) == "Progman";
}

bool OnDesktopClick(HWND hwnd) {
  if (ScreenWindowMode() || !InputRunning()) return false;
  const WindowRec* window = LookupWindowByHwnd(hwnd);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  // Among X windows just the root, which has no parent, and the backdrop count. Among the others
  // it is any window of this process, or the desktop's icons.
  const bool toggles = window ? !window->parent || window == desktopState.backdrop
                              : process == GetCurrentProcessId() || IsDesktopIconView(hwnd);
  if (!toggles) return false;
  ToggleScreenWindow();
  // Without this the keyboard state could go on showing Shift as held in the events that follow.
  inputInfo.keyboard->key->state &= ~KeyButtonMask::Shift;
  return true;
}

bool OnMoveLoop(HWND hwnd, bool begins) {
  // Ordinary X windows learn of their move loops from WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, and
  // counting them here as well would unbalance the depth.
  WindowRec* window = ScreenWindowMode() ? nullptr : LookupEmbedded(hwnd);
  if (!window) return false;
  if (begins) {
    BeginMoveLoop();
  } else {
    EndMoveLoop(window);
  }
  return true;
}

}  // namespace

std::optional<LRESULT> HandleWatchReport(const WindowMessage& message) {
  using namespace desktop_watch;
  const auto subject = reinterpret_cast<HWND>(message.wParam);
  switch (message.id) {
    case kWindowChangingMessage:
      // The position does not travel in the message but is fetched from ztctrl. There may be none,
      // and the message then counts as handled without effect.
      if (const auto position = ztctrl::TakeWindowPosition()) OnWindowChanging(*position);
      return 0;
    case kWindowChangedMessage:
      if (const auto position = ztctrl::TakeWindowPosition()) OnWindowChanged(*position);
      return 0;
    case kPointerMessage:
      OnPointer(subject, PointFromParam(message.lParam));
      return 0;
    case kDesktopClickMessage:
      // Here the clicked window is in lParam, not in wParam, and the result tells the sender
      // whether the click was used.
      return OnDesktopClick(reinterpret_cast<HWND>(message.lParam));
    case kMoveBeganMessage:
      return OnMoveLoop(subject, true);
    case kMoveEndedMessage:
      return OnMoveLoop(subject, false);
    case kWindowGoneMessage:
      ReleaseOutsideChain(subject);
      return TRUE;
    case kMinimizingMessage:
      // Only notes the request; OnWindowChanging iconifies when the position change arrives.
      if (const WindowRec* window = LookupWindowByHwnd(subject))
        PrivateOf(*window).state.Set(WindowState::MinimizeRequested);
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace xserver
