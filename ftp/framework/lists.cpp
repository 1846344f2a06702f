#include "ftp/framework/lists.h"

#include <algorithm>

#include "base/win/guards.h"
#include "base/win/window.h"
#include "ftp/framework/subclass.h"

namespace ftp {

using win::ToParam;

bool ListView::AddColumn(const std::string& heading, int width, int format) const {
  const int index = ColumnCount();
  LVCOLUMNA column{
      LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, format, width, const_cast<char*>(heading.c_str()), 0, index};
  return Send(LVM_INSERTCOLUMNA, index, ToParam(&column)) >= 0;
}

int ListView::ColumnCount() const {
  int count = 0;
  for (LVCOLUMNA column{LVCF_WIDTH}; Send(LVM_GETCOLUMNA, count, ToParam(&column));) ++count;
  return count;
}

void ListView::SetColumnWidth(int column, int width) const {
  LVCOLUMNA change{.mask = LVCF_WIDTH, .cx = width};
  Send(LVM_SETCOLUMNA, column, ToParam(&change));
}

int ListView::ColumnWidth(int column) const {
  LVCOLUMNA asked{LVCF_WIDTH};
  return Send(LVM_GETCOLUMNA, column, ToParam(&asked)) ? asked.cx : 0;
}

void ListView::FitColumn(int column, int least) const {
  int width = least;
  for (int row = 0; row < Count(); ++row) width = std::max(width, TextWidth(*this, Cell(row, column)));
  SetColumnWidth(column, width + TextWidth(*this, "ww"));
}

void ListView::Clear() const {
  Send(LVM_DELETEALLITEMS);
  for (int column = ColumnCount(); column-- > 0;) Send(LVM_DELETECOLUMN, column);
}

int ListView::AddRow(const std::vector<std::string>& cells, LPARAM data) const {
  LVITEMA item{
      .mask = LVIF_TEXT | LVIF_PARAM, .iItem = Count(), .pszText = const_cast<char*>(cells[0].c_str()), .lParam = data};
  const auto row = static_cast<int>(Send(LVM_INSERTITEMA, 0, ToParam(&item)));
  for (size_t column = 1; row >= 0 && column < cells.size(); ++column)
    SetCell(row, static_cast<int>(column), cells[column]);
  return row;
}

std::string ListView::Cell(int row, int column) const {
  char text[4 * MAX_PATH] = "";
  LVITEMA item{.iSubItem = column, .pszText = text, .cchTextMax = sizeof text};
  Send(LVM_GETITEMTEXTA, row, ToParam(&item));
  return text;
}

void ListView::SetCell(int row, int column, std::string text) const {
  LVITEMA item{.iSubItem = column, .pszText = text.data()};
  Send(LVM_SETITEMTEXTA, row, ToParam(&item));
}

LPARAM ListView::Data(int row) const {
  LVITEMA item{.mask = LVIF_PARAM, .iItem = row};
  return Send(LVM_GETITEMA, 0, ToParam(&item)) ? item.lParam : 0;
}

void ListView::SetData(int row, LPARAM data) const {
  LVITEMA item{.mask = LVIF_PARAM, .iItem = row, .lParam = data};
  Send(LVM_SETITEMA, 0, ToParam(&item));
}

int ListView::Find(const std::string& text) const {
  LVFINDINFOA wanted{LVFI_STRING, text.c_str()};
  return static_cast<int>(Send(LVM_FINDITEMA, static_cast<WPARAM>(-1), ToParam(&wanted)));
}

void ListView::SetState(int row, UINT state, UINT mask) const {
  LVITEMA item{.state = state, .stateMask = mask};
  Send(LVM_SETITEMSTATE, row, ToParam(&item));
}

void ListView::SelectRow(int row) const {
  constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
  SetState(-1, 0, kBoth);
  if (row >= 0 && row < Count()) {
    SetState(row, kBoth, kBoth);
    Send(LVM_ENSUREVISIBLE, row);
  }
  Focus();
}

void SizeComboDropDownByFont(HWND combo, int rows) {
  TEXTMETRICA metrics{.tmHeight = HIWORD(GetDialogBaseUnits())};
  if (const win::WindowDc dc{combo}; dc) {
    const win::Selected font{dc, FontOf(combo)};
    GetTextMetricsA(dc, &metrics);
  }
  // In eighths of a line; the field itself takes nearly two lines.
  constexpr int kLine = 8;
  constexpr int kField = 15;
  const int count = std::max(win::ListControl{combo}.Count(), 1);
  const int height = metrics.tmHeight * (std::min(count, rows) * kLine + kField) / kLine;
  const RECT bounds = win::WindowRect(combo);
  if (height == win::Height(bounds)) return;
  SetWindowPos(combo, nullptr, 0, 0, win::Width(bounds), height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
}

}  // namespace ftp
