// The pages of the terminal with their margins, the cursor, and the editing operations that all
// terminal families share. Rows and columns count from 0; rectangles include their edges.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "terminal/engine/memory/display_memory.h"

namespace terminal {

inline constexpr int kMaximumRows = 172;
inline constexpr int kMaximumColumns = 999;
inline constexpr int kMaximumPages = 8;

struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool HasRow(int row) const { return row >= top && row <= bottom; }
  bool HasColumn(int column) const { return column >= left && column <= right; }
  bool operator==(const CellRect&) const = default;
};

struct Cursor {
  int row = 0;
  int column = 0;
  bool wrapPending = false;  // a character was just written into the last column
  bool operator==(const Cursor&) const = default;
};

struct ScreenModes {
  bool autoWrap = true;
  bool wrapAtOnce = false;  // the cursor leaves the last column without waiting for the next character
  bool autoScroll = true;   // off: the cursor goes from the bottom row to the top
  bool insert = false;
  bool origin = false;
  bool saveFromRegion = false;  // lines that leave any scrolling region go into the scrollback
  bool saveOnClear = false;
  bool compressBlankLines = false;
};

class Screen {
 public:
  Screen();

  ScreenModes modes;
  // The attributes of erased cells.
  CellAttributes eraseAttributes = 0;
  // Called after each line that scrolled up.
  std::function<void()> onScroll;
  // Called before the cursor wraps out of a line.
  std::function<void()> onWrap;

  DisplayMemory& Memory() { return memory_; }
  const DisplayMemory& Memory() const { return memory_; }

  // Keeps the cursor's line on its page, and resets all margins.
  void SetGeometry(int rows, int columns, int pages);
  int PageRows() const { return rows_; }
  int Columns() const { return columns_; }
  int PageCount() const { return pages_; }
  int Page() const { return page_; }
  void SelectDisplayPage(int page);
  // The display-memory index of a page's first line.
  int PageTopLine(int page) const { return memory_.ScrollbackLines() + page * rows_; }
  int ScreenTopLine() const { return PageTopLine(page_); }

  // While the status line is the active display, it stands in for the page as a page of one row.
  void SetStatusLineActive(bool active);
  bool IsStatusLineActive() const { return onStatusLine_; }
  void ClearStatusLine();
  int Rows() const { return onStatusLine_ ? 1 : rows_; }
  CellRect Bounds() const { return {0, 0, Rows() - 1, columns_ - 1}; }
  LineHandle LineAt(int row) const {
    return onStatusLine_ ? memory_.StatusLine() : memory_.PageLine(page_ * rows_ + row);
  }
  Cell CellAt(int row, int column) const { return memory_.CellAt(LineAt(row), column); }
  int LastColumn(int row) const { return HalveIfDoubleWidth(memory_.SizeOf(LineAt(row)), columns_) - 1; }

  CellRect Margins() const { return onStatusLine_ ? Bounds() : margins_[page_]; }
  void SetMargins(CellRect margins) { margins_[page_] = margins; }
  void ResetMargins();
  void ResetColumnMargins();
  // The area in which the host addresses the cursor: the margins in origin mode, else the page.
  CellRect AddressableArea() const { return modes.origin ? Margins() : Bounds(); }

  const Cursor& GetCursor() const { return cursor_; }
  // The cursor of the page, even while the status line is active.
  const Cursor& PageCursor() const { return onStatusLine_ ? otherCursor_ : cursor_; }
  int Row() const { return cursor_.row; }
  int Column() const { return cursor_.column; }
  void RestoreCursor(Cursor cursor);
  void MoveTo(int row, int column);
  // Counts from the corner of the addressable area, and stays inside it.
  void Address(int row, int column);
  // These stop at a margin that lies in the way.
  void MoveRows(int count);
  void MoveColumns(int count);
  void CarriageReturn();
  void Index();
  void ReverseIndex();
  void ForwardIndex();
  void BackIndex();
  // The last column that text and tabs reach from the cursor.
  int RightLimit() const;

  void PutText(std::span<const uint8_t> characters, CellAttributes attributes);
  void PutCell(Cell cell) { PutText({&cell.character, 1}, cell.attributes); }
  void PutDoubleByte(uint8_t lead, uint8_t trail, CellAttributes rendition);

  // At the cursor, and only when it is inside the margins.
  void InsertCharacters(int count);
  void DeleteCharacters(int count);
  void InsertLines(int count);
  void DeleteLines(int count);
  void InsertColumns(int count);
  void DeleteColumns(int count);

  void ScrollUp(int count);
  void ScrollDown(int count);
  // Moves the cells of an area sideways; a positive count moves them to the right.
  void ShiftColumns(CellRect area, int count);

  void SetLineSize(int row, LineSize size);
  void MakeLinesSingle(int top, int bottom);
  void Erase(CellRect area);
  void EraseUnprotected(CellRect area, bool keepRendition);
  void Fill(CellRect area, Cell cell);
  void CopyRectangle(int fromPage, CellRect from, int toPage, int top, int left);
  // Erases the page, which goes into the scrollback when the modes ask for that.
  void ClearPage();
  // Erases every page and the scrollback, and homes the cursor on the first page.
  void ClearAll();

  // Lets `change` rewrite each cell of an area.
  template <typename Change>
  void ChangeCells(CellRect area, Change change) {
    if (area.Width() <= 0) return;
    for (int row = area.top; row <= area.bottom; ++row) {
      const std::span<Cell> cells = ReadScratch(LineAt(row), area.left, area.Width());
      for (Cell& cell : cells) change(cell);
      memory_.Write(LineAt(row), area.left, cells);
    }
  }

 private:
  std::span<Cell> ReadScratch(LineHandle line, int column, int count);
  Cell Blank() const { return {0, eraseAttributes}; }
  bool CursorInMargins() const;
  bool IsFullWidth(CellRect area) const { return area.left == 0 && area.right == columns_ - 1; }
  void WrapLine();
  void SaveOrDropLine(int pageLine, bool save);
  void InsertBlankLine(int row);
  void ShiftRowsUp(CellRect area, int count, bool save);
  void ShiftRowsDown(CellRect area, int count);
  void CopyRow(CellRect area, int from, int to);
  void ResizePage(int page, int rows);

  friend class DisplayMemoryDamage;  // the tests break what the display-memory check mends

  DisplayMemory memory_;
  int rows_ = 0;
  int columns_ = 0;
  int pages_ = 1;
  int page_ = 0;
  std::array<CellRect, kMaximumPages> margins_;
  Cursor cursor_;
  Cursor otherCursor_;  // of the display that is not active
  bool onStatusLine_ = false;
  std::array<Cell, kMaximumColumns> scratch_;
};

}  // namespace terminal
