#include "ftp/framework/app/frame.h"

#include "base/nlr/language.h"
#include "base/win/module.h"
#include "ftp/framework/app/application.h"

namespace ftp {
namespace {

// The text of a command's string: the prompt, then after a line end its tool tip.
std::string CommandText(UINT id, bool tip) {
  const std::string text = win::LoadText(nlr::GetResourceInstance(), id);
  const size_t end = text.find('\n');
  if (tip) return end == std::string::npos ? std::string{} : text.substr(end + 1);
  return text.substr(0, end);
}

}  // namespace

FrameWindow::~FrameWindow() = default;

bool FrameWindow::CreateFrame(const std::string& title, HMENU menu, const RECT& place, HICON icon) {
  Register({.style = CS_DBLCLKS,
            .hIcon = icon,
            .hCursor = LoadCursorA(nullptr, IDC_ARROW),
            .hbrBackground = GetSysColorBrush(COLOR_BTNFACE),
            .lpszClassName = kFrameClass});
  return Create({.className = kFrameClass,
                 .title = title,
                 .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                 .x = place.left,
                 .y = place.top,
                 .width = place.right == CW_USEDEFAULT ? CW_USEDEFAULT : win::Width(place),
                 .height = place.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : win::Height(place),
                 .menu = menu});
}

void FrameWindow::SetActiveView(View* view, bool notify) {
  if (view == activeView_) return;
  View* earlier = std::exchange(activeView_, view);
  if (!notify) return;
  if (earlier) earlier->OnActivateView(false);
  if (view) view->OnActivateView(true);
}

bool FrameWindow::RouteCommand(UINT id) {
  if (activeView_ && (activeView_->OnCommand(id) || activeView_->GetDocument().OnCommand(id))) return true;
  if (OnCommand(id)) return true;
  Application* application = Application::Current();
  return application && application->OnCommand(id);
}

bool FrameWindow::RouteUpdate(CommandUi& ui) {
  if (activeView_ && (activeView_->OnUpdateCommand(ui) || activeView_->GetDocument().OnUpdateCommand(ui))) return true;
  if (OnUpdateCommand(ui)) return true;
  Application* application = Application::Current();
  return application && application->OnUpdateCommand(ui);
}

bool FrameWindow::OnCommand(UINT id) {
  if (id == kToolBarId || id == kStatusBarId) {
    const HWND bar =
        id == kToolBarId ? (toolBar_ ? toolBar_->Hwnd() : nullptr) : (statusBar_ ? statusBar_->Hwnd() : nullptr);
    if (bar) ShowWindow(bar, (GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) ? SW_HIDE : SW_SHOW);
    RecalcLayout();
    return true;
  }
  return false;
}

bool FrameWindow::OnUpdateCommand(CommandUi& ui) {
  if (ui.Id() != kToolBarId && ui.Id() != kStatusBarId) return false;
  const HWND bar =
      ui.Id() == kToolBarId ? (toolBar_ ? toolBar_->Hwnd() : nullptr) : (statusBar_ ? statusBar_->Hwnd() : nullptr);
  ui.SetCheck(bar && IsWindowVisible(bar));
  return true;
}

void FrameWindow::UpdateBars() {
  if (!toolBar_ || !toolBar_->Hwnd() || !IsWindowVisible(toolBar_->Hwnd())) return;
  for (int index = 0, count = toolBar_->ButtonCount(); index < count; ++index) {
    const UINT command = toolBar_->CommandAt(index);
    if (command == kSeparator) continue;
    CommandUi ui{command};
    RouteUpdate(ui);
    toolBar_->SetButtonState(command, ui.Enabled(), ui.Checked());
  }
}

void FrameWindow::UpdateMenu(HMENU popup) {
  for (int position = 0, count = GetMenuItemCount(popup); position < count; ++position) {
    const HMENU sub = GetSubMenu(popup, position);
    const UINT id = sub ? GetMenuItemID(sub, 0) : GetMenuItemID(popup, position);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CommandUi ui{id, sub != nullptr};
    const bool said = RouteUpdate(ui);
    if (sub) {
      if (said) EnableMenuItem(popup, position, MF_BYPOSITION | (ui.Enabled() ? MF_ENABLED : MF_GRAYED));
      continue;
    }
    EnableMenuItem(popup, position, MF_BYPOSITION | (ui.Enabled() ? MF_ENABLED : MF_GRAYED));
    MENUITEMINFOA info{.cbSize = sizeof info, .fMask = MIIM_FTYPE | MIIM_STATE};
    GetMenuItemInfoA(popup, position, TRUE, &info);
    info.fType = ui.Radio() ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
    info.fState = (info.fState & ~MFS_CHECKED) | (ui.Checked() ? MFS_CHECKED : 0);
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    SetMenuItemInfoA(popup, position, TRUE, &info);
  }
}

void FrameWindow::SetFrameMenu(HMENU menu) {
  const HMENU earlier = GetMenu(Hwnd());
  SetMenu(Hwnd(), menu);
  if (earlier && earlier != menu) DestroyMenu(earlier);
  DrawMenuBar(Hwnd());
}

void FrameWindow::RecalcLayout() {
  if (!Hwnd()) return;
  RECT area = win::ClientRect(Hwnd());
  if (toolBar_ && toolBar_->Hwnd() && IsWindowVisible(toolBar_->Hwnd())) {
    SendMessageA(toolBar_->Hwnd(), TB_AUTOSIZE, 0, 0);
    area.top += win::Height(win::WindowRect(toolBar_->Hwnd()));
  }
  if (statusBar_ && statusBar_->Hwnd() && IsWindowVisible(statusBar_->Hwnd())) {
    SendMessageA(statusBar_->Hwnd(), WM_SIZE, 0, 0);
    statusBar_->Layout();
    area.bottom -= win::Height(win::WindowRect(statusBar_->Hwnd()));
  }
  if (client_)
    SetWindowPos(client_, nullptr, area.left, area.top, win::Width(area), std::max<LONG>(0, win::Height(area)),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// A bar's own style says whether it is shown: a frame that is being destroyed, or that was never
// shown, hides its bars along with itself.
void FrameWindow::SaveBarState(const std::string& section) const {
  Application* application = Application::Current();
  if (!application) return;
  const auto shown = [](HWND bar) { return (GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) ? 1 : 0; };
  if (toolBar_ && toolBar_->Hwnd()) application->WriteProfileInt(section, "ToolBar", shown(toolBar_->Hwnd()));
  if (statusBar_ && statusBar_->Hwnd()) application->WriteProfileInt(section, "StatusBar", shown(statusBar_->Hwnd()));
}

void FrameWindow::LoadBarState(const std::string& section) {
  Application* application = Application::Current();
  if (!application) return;
  if (toolBar_ && toolBar_->Hwnd() && application->GetProfileInt(section, "ToolBar", 1) == 0)
    ShowWindow(toolBar_->Hwnd(), SW_HIDE);
  if (statusBar_ && statusBar_->Hwnd() && application->GetProfileInt(section, "StatusBar", 1) == 0)
    ShowWindow(statusBar_->Hwnd(), SW_HIDE);
  RecalcLayout();
}

void FrameWindow::ShowPrompt(UINT id) const {
  if (statusBar_ && statusBar_->Hwnd()) statusBar_->SetPaneText(0, id ? CommandText(id, false) : std::string{});
}

void FrameWindow::OnClose() { DestroyWindow(Hwnd()); }

LRESULT FrameWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreateFrame() && OnCreateClient() ? (RecalcLayout(), 0) : -1;
    case WM_SIZE:
      RecalcLayout();
      return 0;
    case WM_COMMAND:
      if (lParam && (!toolBar_ || reinterpret_cast<HWND>(lParam) != toolBar_->Hwnd())) {
        OnControlCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      } else {
        CommandUi ui{LOWORD(wParam)};
        if (RouteUpdate(ui) && !ui.Enabled()) return 0;
        RouteCommand(LOWORD(wParam));
      }
      return 0;
    case WM_INITMENUPOPUP:
      if (!HIWORD(lParam)) UpdateMenu(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MENUSELECT:
      ShowPrompt(HIWORD(wParam) == 0xFFFF || (HIWORD(wParam) & MF_POPUP) ? 0 : LOWORD(wParam));
      return 0;
    case WM_EXITMENULOOP:
      ShowPrompt(0);
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == TBN_HOTITEMCHANGE && toolBar_ && header->hwndFrom == toolBar_->Hwnd()) {
        // Fly-by help: the button under the pointer gives its prompt, as a menu item does.
        const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(lParam);
        ShowPrompt(hot->dwFlags & HICF_LEAVING ? 0 : static_cast<UINT>(hot->idNew));
        return 0;
      }
      if (header->code == TTN_GETDISPINFOA) {
        auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        static std::string text;
        text = CommandText(static_cast<UINT>(header->idFrom), true);
        tip->lpszText = text.data();
        return 0;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (statusBar_ && item->hwndItem == statusBar_->Hwnd()) {
        statusBar_->DrawItem(*item);
        return TRUE;
      }
      break;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroying();
      if (Application* application = Application::Current(); application && application->MainWindow() == Hwnd()) {
        application->SetMainWindow(nullptr);
        if (application->CanExit()) PostQuitMessage(0);
      }
      return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
