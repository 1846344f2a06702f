#include "terminal/companions/usek6x/page_layout.h"

#include "base/win/window.h"

namespace terminal::usek {

void Layout::OnInit() {
  if (look_) look_(Hwnd(), kLookAllControls);
}

// What the controls say goes on to the page, whose procedure answers for the layout.
std::optional<LRESULT> Layout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool ownButton = message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL);
  const bool forwarded =
      message == WM_COMMAND || message == WM_NOTIFY || message == WM_DRAWITEM || message == WM_MEASUREITEM;
  if (!forwarded || ownButton) return std::nullopt;
  return SendMessageA(GetParent(Hwnd()), message, wParam, lParam);
}

std::unique_ptr<Layout> PrepareLayout(int templateId, DialogLookHook look) {
  return std::make_unique<Layout>(templateId, look);
}

bool SwitchLayout(HWND page, Layout* from, Layout* to) {
  if (from) from->Close();
  if (!to) return true;
  if (!to->Hwnd() && !to->CreateModeless(page)) return false;
  const RECT own = win::WindowRect(to->Hwnd());
  SetWindowPos(to->Hwnd(), HWND_BOTTOM, 0, 0, win::Width(own), win::Height(own), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return true;
}

}  // namespace terminal::usek
