#include "inetd/daemon/main_window.h"

#include <shellapi.h>

#include "base/nlr/language.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "inetd/resources/ids.h"

namespace inetd {
namespace {

constexpr UINT kTrayNotification = 8989;
constexpr UINT kTrayIconId = 1;
constexpr int kTrayIconSize = 16;
constexpr size_t kTrayTipSize = 64;
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 5000;

void StartServerManager() {
  win::StartProgram(base::JoinPath(win::ProgramFolder(), "VQSRVMGR.EXE"), {},
                    {.flags = CREATE_DEFAULT_ERROR_MODE | DETACHED_PROCESS | NORMAL_PRIORITY_CLASS});
}

}  // namespace

bool MainWindow::Open() {
  if (!CreateHidden(kMainWindowClass, nullptr, CS_HREDRAW | CS_VREDRAW)) return false;
  ShowTrayIcon(true);
  return true;
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      ShowTrayIcon(false);
      return 0;
    case WM_ENDSESSION:
      // A log-off takes the taskbar away, and the daemon runs on.
      if (wParam && lParam) ShowTrayIcon(false);
      return 0;
    case WM_USERCHANGED:
      SetRetryTimer(trayAllowed_);
      return 0;
    case WM_TIMER:
      if (wParam == kRetryTimer && ShowTrayIcon(true)) SetRetryTimer(false);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDM_OPEN_MANAGER) StartServerManager();
      return 0;
    case kTrayNotification:
      if (wParam == kTrayIconId && lParam == WM_LBUTTONDBLCLK) StartServerManager();
      if (wParam == kTrayIconId && lParam == WM_RBUTTONUP) ShowTrayMenu();
      return 0;
    default:
      return HiddenWindow::OnMessage(message, wParam, lParam);
  }
}

// Until there is a taskbar, the timer tries again.
bool MainWindow::ShowTrayIcon(bool show) {
  if (!trayAllowed_) return true;
  if (!show) {
    NOTIFYICONDATAA data{NOTIFYICONDATAA_V1_SIZE, Hwnd(), kTrayIconId};
    if (iconShown_ && Shell_NotifyIconA(NIM_DELETE, &data)) iconShown_ = false;
    return !iconShown_;
  }
  if (!icon_) {
    icon_.Reset(static_cast<HICON>(LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(IDI_DAEMON), IMAGE_ICON,
                                              kTrayIconSize, kTrayIconSize, LR_DEFAULTCOLOR)));
  }
  if (iconShown_) return true;
  NOTIFYICONDATAA data{NOTIFYICONDATAA_V1_SIZE, Hwnd(), kTrayIconId, NIF_MESSAGE | NIF_ICON | NIF_TIP,
                       kTrayNotification,       icon_};
  base::CopyText({data.szTip, kTrayTipSize}, win::LoadText(nlr::GetResourceInstance(), IDS_TRAY_TIP));
  iconShown_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
  if (!iconShown_) SetRetryTimer(true);
  return iconShown_;
}

void MainWindow::SetRetryTimer(bool armed) {
  if (armed == std::exchange(retryArmed_, armed)) return;
  if (armed) {
    SetTimer(Hwnd(), kRetryTimer, kRetryMs, nullptr);
  } else {
    KillTimer(Hwnd(), kRetryTimer);
  }
}

void MainWindow::ShowTrayMenu() {
  const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_TRAY_MENU))};
  const HMENU popup = GetSubMenu(menu, 0);
  SetMenuDefaultItem(popup, IDM_OPEN_MANAGER, FALSE);
  POINT cursor{};
  GetCursorPos(&cursor);
  // Without the foreground and a message afterwards, a tray menu does not close when the user clicks elsewhere.
  SetForegroundWindow(Hwnd());
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, Hwnd(), nullptr);
  PostMessageA(Hwnd(), WM_USER, 0, 0);
}

}  // namespace inetd
