#include "ftp/dialogs/controls/in_place_editors.h"

#include "base/enums.h"

namespace ftp {
namespace {

bool ReportKey(HWND editor, WPARAM key) {
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  const ChildKey tab = GetKeyState(VK_SHIFT) < 0 ? ChildKey::ShiftTab : ChildKey::Tab;
  const ChildKey code = key == VK_TAB ? tab : key == VK_RETURN ? ChildKey::Enter : ChildKey::Escape;
  SendMessageA(GetParent(editor), ChildKeyMessage(), base::ToNumber(code), GetDlgCtrlID(editor));
  return true;
}

}  // namespace

LRESULT CChildKeyEdit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = Hwnd();
  const HWND parent = GetParent(window);
  if (message == WM_KEYDOWN && ReportKey(window, wParam)) return 0;
  if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_UP || wParam == VK_DOWN))
    return SendMessageA(parent, message, wParam, lParam);
  if (message == WM_LBUTTONUP) SendMessageA(parent, message, wParam, lParam);
  const int line = line_;
  const LRESULT result = SubclassedControl::OnMessage(message, wParam, lParam);
  if (message == WM_SETFOCUS) SendMessageA(parent, ChildKeyMessage(), base::ToNumber(ChildKey::Focused), line);
  return result;
}

LRESULT CChildKeyComboBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && ReportKey(Hwnd(), wParam)) return 0;
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

void CChildKeyComboBox::ReportKeysOfItsEdit() {
  COMBOBOXINFO parts{.cbSize = sizeof parts};
  if (edit_.Hwnd() || !GetComboBoxInfo(Hwnd(), &parts)) return;
  if (parts.hwndItem && parts.hwndItem != Hwnd()) edit_.Attach(parts.hwndItem);
}

LRESULT CChildKeyComboBox::ItsEdit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && ReportKey(GetParent(Hwnd()), wParam)) return 0;
  return SubclassedControl::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
