#include "xserver/desktop/procedures/activation.h"

#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/to_windows.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/key_messages.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/input/lock_keys.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/gdi/color/foreground_palette.h"

namespace xserver {
namespace {

bool applicationActive = false;
bool activationClick = false;

void SetActiveState(const WindowRec& window, bool active) {
  if (active || !IsBenchmarkWindow(window)) PrivateOf(window).state.Set(WindowState::Active, active);
  SetWindowStateFlag(&window);
}

}  // namespace

void OnApplicationActivation(HWND hwnd, bool active) {
  if (std::exchange(applicationActive, active) == active) return;
  SyncLockKeys(active);
  if (!InputRunning()) return;
  if (!active) {
    gdiPaletteActivate(hwnd, nullptr);
    RequestMainSelection();
    return;
  }
  ForgetHeldAlt();
  ReleaseStaleKeys();
  if (SettingOn(Setting::ImportClipboard) && clipboardBridge.clipboardChanged) GetClipboardIntoSelections();
  FollowKeyboardVariant(true);
}

void OnActivation(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const bool active = LOWORD(wParam) != WA_INACTIVE;
  const bool minimized = HIWORD(wParam) != 0;
  const HWND other = IsWindow(reinterpret_cast<HWND>(lParam)) ? reinterpret_cast<HWND>(lParam) : nullptr;
  if (const WindowRec* window = LookupWindowByHwndNoCheck(hwnd)) SetActiveState(*window, active);
  if (!active) {
    gdiPaletteActivate(hwnd, other);
    return FocusLeftX(other);
  }

  gdiActivateApp(hwnd);
  if (!LookupWindowByHwnd(other)) ReleaseStaleKeys();
  if (desktop.serverForeground == 0 && LOWORD(wParam) != WA_CLICKACTIVE) desktop.followTopLevel = true;
  if (minimized) {
    FocusLeftX(other);
  } else {
    FocusFromWin32Window(hwnd);
  }
}

std::optional<LRESULT> OnMouseActivation(WindowRec& window) {
  if (IsChildOfOutsideWindow(window)) {
    FocusFromWin32Window(HwndOf(window));
    return MA_ACTIVATE;
  }
  const bool clientsDecide = (!desktop.grabs.Empty() && PaletteWindow()) ||
                             (XWindowManagerRuns() && LookupWindowByHwnd(GetForegroundWindow()));
  if ((!window.parent && !ScreenWindowMode()) || clientsDecide || SendTakeFocus(window)) return MA_NOACTIVATE;
  activationClick = WindowsManages();
  return std::nullopt;
}

bool TakeActivationClick() { return std::exchange(activationClick, false); }

}  // namespace xserver
