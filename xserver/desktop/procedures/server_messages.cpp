/*
 * Answers the messages meant for the server as a whole: shutdown, memory, scrolling, clipboard and
 * the frame of the screen window. Messages it does not know go on to HandleWatchReport. An empty
 * result sends the message on to the ordinary window handling, and the two menu cases use that on
 * purpose: they do their part and still return empty, so both handlers run, this one first.
 */
#include "xserver/desktop/procedures/server_messages.h"

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/clipboard/to_windows.h"
#include "xserver/desktop/clipboard/viewer.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/private_messages.h"
#include "xserver/desktop/procedures/watch_reports.h"
#include "xserver/desktop/server_exit.h"
#include "xserver/desktop/windows/scrolling.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/mi/backing_store/backing_store.h"

namespace xserver {
namespace {

bool FixedSize() { return ScreenWindowMode() && SettingOn(Setting::FramedScreenWindow); }

void OnDestroy(HWND hwnd) {
  gdiPaletteActivate(hwnd, nullptr);
  // The backdrop's messages come here too; its end must leave the screen window and the clipboard
  // chain alone.
  if (hwnd != ScreenWindow()) return;
  // Puts back the value that RegisterClientWindowClass starts with.
  desktopState.screenWindow = frontendState.commandWindow;
  SetSelectMessageWindow(nullptr);
  LeaveClipboardChain(hwnd);
}

void ReleaseMemory() {
  // Windows can report low memory while there is no root window, and then there is no tree to
  // walk.
  if (!RootWindow()) return;
  TraverseTree(*RootWindow(), [](WindowRec& window) {
    miBSReleaseBackingStore(window);
    return Walk::Children;
  });
  CompactMemoryPools();
  LogInformationMessage(Message::MemoryCompacted);
}

LRESULT OnHitTest(const WindowMessage& message) {
  const LRESULT place = message.ToWindows();
  // The codes 10 (HTLEFT) to 17 (HTBOTTOMRIGHT) make Windows start sizing; HTBORDER, 18, does not.
  // So the right edge, 11, becomes 18, while the title bar, 2, passes unchanged.
  return FixedSize() && place >= HTSIZEFIRST && place <= HTSIZELAST ? HTBORDER : place;
}

void UpdateSizingItems(HWND hwnd, HMENU menu) {
  const auto enable = [menu](UINT command, bool enabled) {
    EnableMenuItem(menu, command, enabled ? MF_ENABLED : MF_GRAYED);
  };
  enable(SC_CLOSE, frontendState.permissions.endServer);
  enable(SC_MAXIMIZE, !FixedSize());
  enable(SC_SIZE, !FixedSize() && !IsIconic(hwnd));
}

}  // namespace

std::optional<LRESULT> HandleServerMessage(const WindowMessage& message) {
  const auto [hwnd, id, wParam, lParam] = message;
  switch (id) {
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_CLOSE:
      CloseServer(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return QueryEndSession(hwnd);
    case WM_ENDSESSION:
      // wParam is FALSE when the session goes on after all, because some program refused
      // WM_QUERYENDSESSION.
      if (wParam) EndSession(hwnd);
      return 0;
    case WM_WININICHANGE:
    case WM_DISPLAYCHANGE:
      PostServerCommand(ServerCommand::DisplayChanged);
      return 0;
    case WM_COMPACTING:
      ReleaseMemory();
      return 0;
    case WM_NCHITTEST:
      return OnHitTest(message);
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (ScreenWindowMode()) ScrollScreenWindow(id, wParam);
      return 0;
    case WM_DRAWCLIPBOARD:
    case WM_CHANGECBCHAIN:
      return HandleViewerMessage(hwnd, id, wParam, lParam);
    case kSendSelectionRequestMessage:
      SendPostedSelectionRequest();
      return 0;
    case kCatchUpMessage:
      CatchUp();
      return 0;
    case WM_SYSCOMMAND:
      // Greying the menu item is not enough, since a double click on the title bar can send the
      // command too.
      if (message.SystemCommand() == SC_MAXIMIZE && FixedSize()) return 0;
      if (message.SystemCommand() == SC_RESTORE) frontendLink.UntrackIconicWindow(hwnd);
      // OnSystemCommand must still see the command.
      return std::nullopt;
    case WM_INITMENUPOPUP:
      UpdateSizingItems(hwnd, reinterpret_cast<HMENU>(wParam));
      return std::nullopt;
    default:
      return HandleWatchReport(message);
  }
}

}  // namespace xserver
