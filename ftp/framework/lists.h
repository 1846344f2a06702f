// List views in report style, and the height of a combo box's list.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "base/win/controls.h"

namespace ftp {

// Like the other views of controls, it owns nothing. A row of -1 means none.
class ListView : public win::Control {
 public:
  using Control::Control;

  bool AddColumn(const std::string& heading, int width = 0, int format = LVCFMT_LEFT) const;
  int ColumnCount() const;
  // In every view mode; 0 beyond the last column.
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width) const;
  // Makes a column as wide as its widest text, or as `least`, and a little more.
  void FitColumn(int column, int least = 0) const;
  // Removes the rows and the columns.
  void Clear() const;

  // Gives the row, which in a sorted list need not be the last.
  int AddRow(const std::vector<std::string>& cells, LPARAM data = 0) const;
  int Count() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, std::string text) const;
  LPARAM Data(int row) const;
  void SetData(int row, LPARAM data) const;
  // Ignores case.
  int Find(const std::string& text) const;

  // LVNI_SELECTED or LVNI_FOCUSED.
  int Next(UINT state, int after = -1) const { return static_cast<int>(Send(LVM_GETNEXTITEM, after, state)); }
  // For a row of -1, all rows.
  void SetState(int row, UINT state, UINT mask) const;
  // Moves the selection, the focus mark and the dialog's focus to the row.
  void SelectRow(int row) const;
};

// Makes the list as high as its entries need, up to `rows` of them.
void SizeComboDropDownByFont(HWND combo, int rows);

}  // namespace ftp
