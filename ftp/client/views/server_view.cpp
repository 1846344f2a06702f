#include "ftp/client/views/server_view.h"

#include "base/nlr/language.h"
#include "base/win/handles.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/resources/client/ids.h"

namespace ftp {

int CServerView::BackgroundColour() const {
  return GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOWTEXT) ? COLOR_WINDOW : COLOR_BTNFACE;
}

LRESULT CServerView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const HWND main = TheApp().MainWindow();
      CMainFrame* frame = TheApp().MainFrame();
      WINDOWPLACEMENT placement{.length = sizeof placement, .showCmd = SW_SHOWNORMAL};
      if (main && !GetWindowPlacement(main, &placement)) placement.showCmd = SW_SHOWNORMAL;
      const bool scripting = frame && (frame->Status().GetStateFlags() & (kStateScriptRunning | kStateRecording));
      if (main && static_cast<CVFtpCDoc&>(GetDocument()).offerConnection && placement.showCmd != SW_SHOWMINIMIZED &&
          !scripting)
        PostMessageA(main, WM_COMMAND, ID_CONNECT, 0);
      return 0;
    }
    case WM_CONTEXTMENU: {
      if (GetCapture()) return 0;
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT inside = at;
      ScreenToClient(Hwnd(), &inside);
      const RECT area = win::ClientRect(Hwnd());
      if (!PtInRect(&area, inside)) return 0;
      const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
      if (menu)
        TrackPopupMenu(GetSubMenu(menu, POPUP_SITE_DIALOG), TPM_RIGHTBUTTON, at.x, at.y, 0, TheApp().MainWindow(),
                       nullptr);
      return 0;
    }
  }
  return View::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
