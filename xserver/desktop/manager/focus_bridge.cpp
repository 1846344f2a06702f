/*
 * Keeps the X keyboard focus and the Windows foreground window in step, in both directions. Focus
 * messages from Windows move the X focus in the name of the server client, while FocusChangeHook
 * judges the changes that other clients ask for, and either refuses them or brings the target's
 * window to the foreground. Two things keep the directions from feeding each other: the hook
 * leaves the foreground alone for the server's own changes, and `desktop.serverForeground` is
 * raised while the hook changes it.
 */
#include "xserver/desktop/manager/focus_bridge.h"

#include <utility>

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/windows/z_order.h"

namespace xserver {
namespace {

void SetFocusAsServer(XID focus) {
  if (KeyboardFocus().Id() != focus)
    SetInputFocus(ServerClient(), *inputInfo.keyboard, focus, RevertTo::PointerRoot, kCurrentTime);
}

void MoveFocusTo(WindowRec& window) {
  const WindowRec* focus = KeyboardFocus().window;
  // Windows sees one window where X may have several nested, so a focus already on an inner window
  // is left where it is.
  if (focus && HwndOf(*focus) == HwndOf(window)) return;
  if (!WindowsManages() && !desktop.followTopLevel) return;
  // Used up here: FocusLeftX sets it, and the next move then follows Windows even under an X
  // window manager, which otherwise decides the focus itself.
  const bool follow = std::exchange(desktop.followTopLevel, false);
  const WindowRec* target = FindClientWindow(window);
  // A frame of the local manager that holds no client yet passes the focus on only when it follows Windows.
  if (!target && follow && desktop.wmKind == WmKind::Local) target = window.firstChild;
  if (target) SetFocusAsServer(target->id);
}

// Stacks the window and the others of its group at the top of Windows, in their X order.
void RaiseGroup(WindowRec& activated) {
  WindowRec& root = *RootWindow();
  const WindowRec* raised = &activated;
  XID leader = TransientFor(activated) != kNone ? TransientFor(activated) : WmHintsOf(activated).windowGroup;
  if (WindowRec* named = LookupIDByType(leader, kWindowResource); named && named->parent && named->parent != &root) {
    raised = ChildTowards(root, *named);
  }
  // A window that names no leader counts as the leader itself, so its own transients come along.
  if (leader == kNone) leader = (FindClientWindow(activated) ? FindClientWindow(activated) : &activated)->id;

  HWND above = HWND_TOP;
  for (WindowRec* window : ChildrenOf(root)) {
    if (!window->realized) continue;
    const bool member = window == raised ? !(window->overrideRedirect && window->prevSib)
                                         : !raised->overrideRedirect && (TransientFor(*window) == leader ||
                                                                         WmHintsOf(*window).windowGroup == leader);
    // Under an X window manager only an unbroken run of members from the top is placed. With
    // member A, stranger B and member C, A alone is raised; when Windows manages, C follows
    // directly below A.
    if (!member && !WindowsManages()) break;
    if (!member) continue;
    if (IsTopLevel(*window)) PlaceBelow(HwndOf(*window), above);
    above = HwndOf(*window);
  }
}

bool UserWorksElsewhere() {
  if (!desktop.grabs.Empty() || dispatchState.messagePumpDepth > 0) return false;
  if (!frontendState.permissions.decorations && !XWindowManagerRuns()) return false;
  const HWND foreground = GetForegroundWindow();
  const bool minimizedStarter =
      foreground && foreground == frontendLink.GetClientStarterHandle() && IsIconic(foreground);
  return !minimizedStarter && !LookupWindowByHwnd(foreground);
}

void LoadClientOptions(WindowRec& window) {
  if (!frontendLink.GetClientResourceInt) return;
  for (const Setting option : {Setting::ClipboardCodeSet, Setting::ImePasteMethod, Setting::DisableLocalIme}) {
    ActiveSetting(option) = frontendLink.GetClientResourceInt(window, option);
  }
}

}  // namespace

void FocusFromWin32Window(HWND hwnd) {
  if (ScreenWindowMode() || desktop.serverForeground > 0 || !InputRunning()) return;
  WindowRec* window = LookupWindowByHwnd(hwnd);
  if (!window || !window->viewable || !window->parent) return;
  if (IsChildOfOutsideWindow(*window)) {
    SetFocus(hwnd);
    return SetFocusAsServer(window->id);
  }
  // SendTakeFocus runs first and may send its message either way; a client that takes the focus
  // itself is then left to it only if its window is shown.
  if (!(SendTakeFocus(*window) && HasState(*window, WindowState::Shown))) MoveFocusTo(*window);
  if (SettingOn(Setting::RaiseWindowGroups)) RaiseGroup(*window);
}

void FocusLeftX(HWND next) {
  if (ScreenWindowMode() || !InputRunning() || LookupWindowByHwnd(next)) return;
  SetFocusAsServer(kPointerRoot);
  desktop.followTopLevel = true;
}

bool SendTakeFocus(WindowRec& window) {
  if (!WindowsManages() || desktop.serverForeground > 0) return false;
  // Only a client that refuses the focus yet knows WM_TAKE_FOCUS sets it by itself; one that
  // accepts the focus is given it by the caller.
  if (!WindowHasProtocol(window, XA_WM_TAKE_FOCUS) || !WmHintsOf(window).refusesFocus) return false;
  if (desktop.pendingTakeFocus == 0) SendProtocolMessage(window, XA_WM_TAKE_FOCUS);
  return true;
}

bool FocusChangeHook(ClientRec& client, DeviceIntRec& device, const Focus& target) {
  if (&device != inputInfo.keyboard) return true;
  WindowRec* window = target.window;
  // The server itself only ever follows Windows. Taking the focus away from every window disturbs no other program.
  if (!ScreenWindowMode() && !client.IsServer() && !target.IsNone()) {
    if (UserWorksElsewhere()) return false;
    if (window && window->viewable && window->parent && HwndOf(*window) != GetForegroundWindow()) {
      // SetForegroundWindow can bring a focus message before it returns. The raised count makes
      // FocusFromWin32Window ignore it, so the change under way is not overtaken.
      const Nesting changing{desktop.serverForeground};
      SetForegroundWindow(HwndOf(*window));
    }
  }
  if (window) LoadClientOptions(*window);
  return true;
}

}  // namespace xserver
