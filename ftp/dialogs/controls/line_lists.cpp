#include "ftp/dialogs/controls/line_lists.h"

#include <algorithm>

#include "base/win/guards.h"
#include "base/win/window.h"

namespace ftp {
namespace {

constexpr int kExtentMargin = 6;
constexpr int kDefaultTabStop = 2;
constexpr COLORREF kMarkColour = RGB(255, 0, 0);
// Leaves room for the focus rectangle around a line's edit.
constexpr int kLineInset = 1;

int BackgroundIndex() {
  return GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOWTEXT) ? COLOR_WINDOW : COLOR_BTNFACE;
}

// Fills the row from `row.left` on, and moves that edge behind the text.
void DrawRun(HDC dc, RECT& row, std::string_view text, COLORREF background) {
  const auto length = static_cast<UINT>(text.size());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, background);
  ExtTextOutA(dc, row.left, row.top + kLineInset, ETO_CLIPPED | ETO_OPAQUE, &row, text.data(), length, nullptr);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), length, &size);
  row.left = std::min(row.left + size.cx, row.right);
}

}  // namespace

LRESULT CExtentListBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = SubclassedControl::OnMessage(message, wParam, lParam);
  if ((message == LB_ADDSTRING || message == LB_INSERTSTRING) && result >= 0) {
    widths_.insert(widths_.begin() + result, 0);
    widths_[result] = Measure(static_cast<int>(result));
  } else if (message == LB_DELETESTRING && result >= 0) {
    widths_.erase(widths_.begin() + wParam);
  } else if (message == LB_RESETCONTENT) {
    widths_.clear();
  } else if (message == LB_SETTABSTOPS && result) {
    TakeTabStops({win::FromParam<const int>(lParam), wParam});
  } else {
    return result;
  }
  UpdateExtent();
  return result;
}

int CExtentListBox::Measure(int index) {
  const std::string text = List().ItemText(index);
  if (!(GetWindowLongA(Hwnd(), GWL_STYLE) & LBS_USETABSTOPS)) return TextWidth(Hwnd(), text) + kExtentMargin;
  if (tabStops_.empty()) Send(LB_SETTABSTOPS, 1, win::ToParam(&kDefaultTabStop));
  const win::WindowDc dc{Hwnd()};
  const win::Selected font{dc, FontOf(Hwnd())};
  const DWORD size = GetTabbedTextExtentA(dc, text.c_str(), static_cast<int>(text.size()),
                                          static_cast<int>(tabStops_.size()), tabStops_.data());
  return LOWORD(size) + kExtentMargin;
}

// A dialog unit is a quarter of the average letter's width.
void CExtentListBox::TakeTabStops(std::span<const int> dialogUnits) {
  const int letter = (TextWidth(Hwnd(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  if (dialogUnits.empty()) dialogUnits = {&kDefaultTabStop, 1};
  tabStops_.clear();
  for (const int stop : dialogUnits) tabStops_.push_back((letter * stop + 2) / 4);
  for (size_t i = 0; i < widths_.size(); ++i) widths_[i] = Measure(static_cast<int>(i));
}

void CExtentListBox::UpdateExtent() const {
  Send(LB_SETHORIZONTALEXTENT, widths_.empty() ? 0 : std::ranges::max(widths_));
}

LRESULT CLineSelectListBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ChildKeyMessage() && ChildKey{wParam} == ChildKey::Focused) SelectLine(static_cast<int>(lParam));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN))
    SelectLine(List().Selection() + (wParam == VK_UP ? -1 : 1));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT))
    return 0;
  if (message == WM_CTLCOLORSTATIC) {
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(BackgroundIndex()));
    return win::ToParam(GetSysColorBrush(BackgroundIndex()));
  }
  if (message == WM_LBUTTONUP) ReportMark();
  if (message == WM_DESTROY) edits_.clear();
  const LRESULT result = CExtentListBox::OnMessage(message, wParam, lParam);
  if (message == LB_ADDSTRING && result >= 0) AddEdit(static_cast<int>(result));
  if (message == LB_SETCURSEL || message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL)
    PlaceEdits();
  return result;
}

void CLineSelectListBox::AddEdit(int line) {
  CChildKeyEdit& edit = edits_.emplace_back(line);
  edit.Create("EDIT", WS_VISIBLE | ES_READONLY | ES_NOHIDESEL | ES_AUTOHSCROLL, {}, Hwnd(), kLineEditId);
  edit.Send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  SetWindowTextA(edit.Hwnd(), List().ItemText(line).c_str());
  edit.Send(EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

void CLineSelectListBox::PlaceEdits() const {
  const auto height = static_cast<int>(Send(LB_GETITEMHEIGHT));
  const int width = std::max(static_cast<int>(Send(LB_GETHORIZONTALEXTENT)), win::Width(win::ClientRect(Hwnd())));
  const int left = -GetScrollPos(Hwnd(), SB_HORZ);
  int top = -height * static_cast<int>(Send(LB_GETTOPINDEX));
  for (const CChildKeyEdit& edit : edits_) {
    MoveWindow(edit.Hwnd(), left + kLineInset, top + kLineInset, width - 2 * kLineInset, height - 2 * kLineInset, TRUE);
    top += height;
  }
}

void CLineSelectListBox::SelectLine(int line) {
  if (static_cast<size_t>(line) >= edits_.size() || line == List().Selection()) return;
  List().Select(line);
  SetFocus(edits_[line].Hwnd());
  InvalidateRect(Hwnd(), nullptr, FALSE);
}

void CLineSelectListBox::ReportMark() const {
  const int line = List().Selection();
  if (!onMark || static_cast<size_t>(line) >= edits_.size()) return;
  DWORD start = 0;
  DWORD end = 0;
  edits_[line].Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), win::ToParam(&end));
  onMark(line, static_cast<int>(start), static_cast<int>(end - start));
}

void CLineSelectListBox::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.itemID >= edits_.size()) return;
  const auto line = static_cast<int>(item.itemID);
  RECT row = item.rcItem;
  DrawRun(item.hDC, row, List().ItemText(line), GetSysColor(BackgroundIndex()));
  if (line != List().Selection()) return;
  DrawFocusRect(item.hDC, &item.rcItem);
  SetFocus(edits_[line].Hwnd());
}

LRESULT CFieldPreviewListBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_ERASEBKGND) return CExtentListBox::OnMessage(message, wParam, lParam);
  const RECT area = win::ClientRect(Hwnd());
  FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(BackgroundIndex()));
  return TRUE;
}

void CFieldPreviewListBox::DrawItem(const DRAWITEMSTRUCT& item, int start, int length) const {
  const std::string line = List().ItemText(static_cast<int>(item.itemID));
  const std::string_view before = std::string_view{line}.substr(0, std::max(start, 0));
  const std::string_view marked = std::string_view{line}.substr(before.size(), std::max(length, 0));
  const COLORREF background = GetSysColor(BackgroundIndex());
  RECT row = item.rcItem;
  DrawRun(item.hDC, row, before, background);
  DrawRun(item.hDC, row, marked, kMarkColour);
  DrawRun(item.hDC, row, line.substr(before.size() + marked.size()), background);
}

}  // namespace ftp
