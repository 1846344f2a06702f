/*
 * Turns minimizing into the Iconic state and an unmapping, and restoring into the reverse. The
 * window that Windows changed is unmapped or mapped under desktop.win32Change, its group outside
 * that nesting. Group members are found anew each time from the window group in their hints.
 */
#include "xserver/desktop/windows/iconic_state.h"

#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/windows/visibility.h"

namespace xserver {
namespace {

std::vector<WindowRec*> GroupMembers(const WindowRec& leader) {
  std::vector<WindowRec*> members = ChildrenOf(*RootWindow());
  std::erase_if(members, [&](WindowRec* window) {
    return window == &leader || !IsTopLevel(*window) || WmHintsOf(*window).windowGroup != leader.id;
  });
  return members;
}

void RestoreGroup(const WindowRec& leader) {
  for (WindowRec* member : GroupMembers(leader)) {
    GdiWindowPriv& record = PrivateOf(*member);
    if (!record.state.Has(WindowState::Iconic)) continue;
    // A member that is an icon in Windows needs the restore command. One that was only unmapped
    // with its leader has to be mapped.
    if (IsIconic(record.hwnd)) {
      SendMessageA(record.hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      continue;
    }
    record.state.Set(WindowState::RestoreRequested);  // so that it does not start as an icon again
    record.state.Clear(WindowState::Iconic);
    MapWindow(*member, ServerClient());
    record.state.Clear(WindowState::RestoreRequested);
  }
}

void LeaveIconicState(const WindowRec& window) {
  PrivateOf(window).state.Clear({WindowState::Iconic, WindowState::RestoreRequested});
  NoteWindowsChanged();
}

}  // namespace

void IconifyFromWin32(WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  // Set before the unmapping, so that code called by it already finds the window iconic.
  record.state.Set(WindowState::Iconic);
  NoteWindowsChanged();
  {
    const Nesting fromWindows{desktop.win32Change};
    UnmapWindow(window);
  }
  record.state.Clear(WindowState::MinimizeRequested);
  if (!window.parent) return;

  for (WindowRec* member : GroupMembers(window)) {
    if (HasState(*member, WindowState::Iconic)) {
      // Only the leader's icon stays. The hidden member is still minimized, so RestoreGroup
      // recognizes it by IsIconic.
      ShowWindow(HwndOf(*member), SW_HIDE);
    } else if (member->realized) {
      PrivateOf(*member).state.Set(WindowState::Iconic);
      UnmapWindow(*member);
    }
  }
}

void DeiconifyFromWin32(WindowRec& window) {
  // The state is cleared before the mapping, which would otherwise meet a window still marked
  // iconic.
  LeaveIconicState(window);
  if (!window.parent) return;
  {
    const Nesting fromWindows{desktop.win32Change};
    MapWindow(window, ServerClient());
  }
  RestoreGroup(window);
  // Its activation came while it could not take the focus.
  if (GetActiveWindow() == HwndOf(window)) FocusFromWin32Window(HwndOf(window));
}

void RestoreForMapping(WindowRec& window) {
  ShowWindow(HwndOf(window), SW_RESTORE);
  LeaveIconicState(window);
  PrivateOf(window).state.Set(WindowState::Shown);
}

}  // namespace xserver
