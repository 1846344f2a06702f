/*
 * Keeps at most one notice window, whose handle sits in `notice`. Showing creates the dialog or
 * raises the one already open. Closing sends it WM_CLOSE, which destroys it, and WM_DESTROY clears
 * the handle so that the next call creates a new one. Callers elsewhere reach both functions
 * through `frontendHooks`, once InstallStatusNotice has filled them in.
 */
#include "xserver/frontend/about/status_notice.h"

#include <windows.h>

#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/frontend/about/about_ids.h"
#include "xserver/frontend/platform/language_dialog.h"

namespace xserver {
namespace {

HWND notice = nullptr;

INT_PTR CALLBACK NoticeProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR preset = ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Notice);
  switch (message) {
    case WM_INITDIALOG: {
      // The parameter is the message number, 0 for none.
      if (lParam != 0)
        SetDlgItemTextA(dialog, IDC_STATUS_TEXT, FormatMessageString(Message{static_cast<int>(lParam)}).c_str());
      win::CentreWindow(dialog);
      ShowWindow(dialog, SW_SHOWNOACTIVATE);
      UpdateWindow(dialog);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      notice = nullptr;
      return TRUE;
    default:
      return preset;
  }
}

}  // namespace

void ShowProgressNotice(std::optional<Message> message) {
  // An open notice keeps the text it was created with; it only comes to the top, without taking
  // the focus.
  if (IsWindow(notice)) {
    SetWindowPos(notice, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  CreateLanguageDialog(nullptr, &notice, &NoticeProcedure, IDD_STATUS_NOTICE,
                       message ? static_cast<LPARAM>(*message) : 0, true);
}

void CloseProgressNotice() {
  // SendMessageA returns once the dialog is destroyed, so `notice` is null again by then.
  if (IsWindow(notice)) SendMessageA(notice, WM_CLOSE, 0, 0);
}

void InstallStatusNotice() {
  frontendHooks.ShowProgressNotice = &ShowProgressNotice;
  frontendHooks.CloseProgressNotice = &CloseProgressNotice;
}

}  // namespace xserver
