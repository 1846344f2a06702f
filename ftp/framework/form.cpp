#include "ftp/framework/form.h"

#include <commctrl.h>

#include <algorithm>

#include "base/nlr/help.h"
#include "base/nlr/language.h"
#include "base/scope_guard.h"
#include "base/win/module.h"

namespace ftp {

CForm::CForm(int templateId) : Dialog(nlr::GetResourceInstance(), templateId) {}

void CForm::LoadControls() {
  const base::ScopedValue loading{loading_, true};
  DataExchange exchange{*this, false};
  Exchange(exchange);
}

bool CForm::SaveControls() {
  DataExchange exchange{*this, true};
  Exchange(exchange);
  return !exchange.Failed();
}

std::optional<LRESULT> CForm::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == WM_COMMAND && loading_) return 0;
  return std::nullopt;
}

void CForm::Enable(std::initializer_list<int> ids, bool on) const {
  for (const int id : ids) Item(id).Enable(on);
}

void CForm::FocusNextControl() const { SendMessageA(GetAncestor(Hwnd(), GA_ROOT), WM_NEXTDLGCTL, 0, FALSE); }

void CForm::SetSpin(int id, int least, int most, int position) const {
  Item(id).Send(UDM_SETRANGE, 0, MAKELPARAM(most, least));
  Item(id).Send(UDM_SETPOS, 0, std::clamp(position, least, most));
}

std::vector<DWORD> MakeHelpTable(HWND dialog, int templateId, const std::function<int(int id)>& topicOf) {
  constexpr DWORD kNoHelp = ~DWORD{0};
  std::vector<DWORD> table;
  for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(control);
    const bool passive = SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC;
    if (id != 0)
      table.insert(table.end(),
                   {static_cast<DWORD>(id), passive ? kNoHelp : static_cast<DWORD>(MAKELONG(templateId, topicOf(id)))});
  }
  table.insert(table.end(), {0, 0});
  return table;
}

void AddHelpButton(HWND window) {
  SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}

void ShowControlHelp(HWND control, UINT command, const std::vector<DWORD>& table) {
  nlr::LocateWinHelp(win::ThisModule(), control, nullptr, command, reinterpret_cast<ULONG_PTR>(table.data()));
}

}  // namespace ftp
