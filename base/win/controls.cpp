#include "base/win/controls.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/window.h"

namespace win {

std::string Control::Text() const {
  // Asked by message, since GetWindowText does not read the controls of another process.
  std::string text(Send(WM_GETTEXTLENGTH) + 1, '\0');
  text.resize(Send(WM_GETTEXT, text.size(), ToParam(text.data())));
  return text;
}

std::optional<int> Control::Number() const { return base::ParseNumber(base::Trim(Text())); }

void Control::Focus() const { SendMessageA(GetAncestor(window_, GA_ROOT), WM_NEXTDLGCTL, ToParam(window_), TRUE); }

ListControl::ListControl(HWND window)
    : Control(window), combo_(base::ToLower(WindowClassName(window)).find("combobox") != std::string::npos) {}

int ListControl::Ask(UINT listMessage, UINT comboMessage, WPARAM wParam, LPARAM lParam) const {
  return static_cast<int>(Send(combo_ ? comboMessage : listMessage, wParam, lParam));
}

void ListControl::Clear() const { Ask(LB_RESETCONTENT, CB_RESETCONTENT); }

int ListControl::Add(const std::string& text, LPARAM data) const {
  const int index = Ask(LB_ADDSTRING, CB_ADDSTRING, 0, ToParam(text.c_str()));
  if (index >= 0) Ask(LB_SETITEMDATA, CB_SETITEMDATA, index, data);
  return index;
}

int ListControl::Insert(int index, const std::string& text, LPARAM data) const {
  index = Ask(LB_INSERTSTRING, CB_INSERTSTRING, index, ToParam(text.c_str()));
  if (index >= 0) Ask(LB_SETITEMDATA, CB_SETITEMDATA, index, data);
  return index;
}

void ListControl::Remove(int index) const { Ask(LB_DELETESTRING, CB_DELETESTRING, index); }

int ListControl::Count() const { return Ask(LB_GETCOUNT, CB_GETCOUNT); }

std::string ListControl::ItemText(int index) const {
  const int length = Ask(LB_GETTEXTLEN, CB_GETLBTEXTLEN, index);
  if (length <= 0) return {};
  // An owner-drawn list without strings answers with its item data instead.
  std::string text(length + sizeof(LPARAM), '\0');
  text.resize(std::max(Ask(LB_GETTEXT, CB_GETLBTEXT, index, ToParam(text.data())), 0));
  return text;
}

LPARAM ListControl::ItemData(int index) const { return Send(combo_ ? CB_GETITEMDATA : LB_GETITEMDATA, index); }

int ListControl::Find(const std::string& text) const {
  return Ask(LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), ToParam(text.c_str()));
}

int ListControl::Selection() const { return Ask(LB_GETCURSEL, CB_GETCURSEL); }

std::optional<LPARAM> ListControl::SelectedData() const {
  const int index = Selection();
  if (index < 0) return std::nullopt;
  return ItemData(index);
}

void ListControl::Select(int index) const { Ask(LB_SETCURSEL, CB_SETCURSEL, index); }

bool ListControl::SelectData(LPARAM data) const {
  const int count = Count();
  int index = 0;
  while (index < count && ItemData(index) != data) ++index;
  Select(index < count ? index : -1);
  return index < count;
}

}  // namespace win
