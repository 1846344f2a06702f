// Geometry, cursor movement and text output.
#include "terminal/engine/screen/screen.h"

#include <utility>

namespace terminal {
namespace {
// Tracks one live cursor for whichever display is active, a page or the one-row status line, and
// parks the other in otherCursor_. MoveTo clamps a position to its row and to that line's width,
// and drops a pending wrap; RestoreCursor goes through it and puts the wrap back where it still
// fits. PutText writes runs up to RightLimit and leaves a line through WrapLine and Index, which
// may scroll. Geometry changes re-cut the pages in display memory first and clamp the cursor last.
constexpr int kInitialRows = 24;
constexpr int kInitialColumns = 80;
}  // namespace

Screen::Screen() { SetGeometry(kInitialRows, kInitialColumns, 1); }

void Screen::SetGeometry(int rows, int columns, int pages) {
  const bool wasOnStatusLine = onStatusLine_;
  // Makes cursor_ the page's cursor, which ResizePage reads and changes.
  SetStatusLineActive(false);

  for (; pages_ > pages; --pages_) {
    for (int row = 0; row < rows_; ++row) memory_.RemovePageLine((pages_ - 1) * rows_);
  }
  // Must precede the resizing, which treats the shown page differently from the others.
  page_ = std::min(page_, pages_ - 1);
  // Goes from the last page to the first, because ResizePage finds a page at page * rows_ with the
  // old row count.
  for (int page = pages_ - 1; page >= 0; --page) ResizePage(page, rows);
  memory_.AppendBlankLines((pages - pages_) * rows);
  rows_ = rows;
  pages_ = pages;

  columns_ = columns;
  for (int line = 0; line < pages_ * rows_; ++line) {
    const LineHandle handle = memory_.PageLine(line);
    memory_.Truncate(handle, HalveIfDoubleWidth(memory_.SizeOf(handle), columns_));
  }
  memory_.Truncate(memory_.StatusLine(), columns_);
  ResetMargins();
  MoveTo(cursor_.row, cursor_.column);
  SetStatusLineActive(wasOnStatusLine);
}

// The pages before this one still have the old number of rows.
void Screen::ResizePage(int page, int rows) {
  const int top = page * rows_;
  int length = rows_;
  // Lines leave at the top until the cursor's row fits, the rest at the bottom. From 24 rows to 10
  // with the cursor on row 15, six lines go into the scrollback, the cursor lands on row 9, and
  // eight are removed below.
  for (; length > rows && page == page_ && cursor_.row >= rows; --length, --cursor_.row) {
    memory_.MovePageLineToScrollback(top);
  }
  for (; length > rows; --length) memory_.RemovePageLine(top + length - 1);
  for (; length < rows; ++length) memory_.InsertPageLine(top + length);
}

void Screen::SelectDisplayPage(int page) {
  if (onStatusLine_) return;
  page_ = std::clamp(page, 0, pages_ - 1);
  MoveTo(cursor_.row, cursor_.column);
}

void Screen::SetStatusLineActive(bool active) {
  if (active == onStatusLine_) return;
  // Set before the cursors are swapped, since clamping the restored one depends on which display
  // is active.
  onStatusLine_ = active;
  RestoreCursor(std::exchange(otherCursor_, cursor_));
}

void Screen::ClearStatusLine() {
  memory_.Truncate(memory_.StatusLine(), 0);
  (onStatusLine_ ? cursor_ : otherCursor_) = {};
}

void Screen::ResetMargins() { margins_.fill({0, 0, rows_ - 1, columns_ - 1}); }

void Screen::ResetColumnMargins() {
  for (CellRect& margins : margins_) {
    margins.left = 0;
    margins.right = columns_ - 1;
  }
}

void Screen::RestoreCursor(Cursor cursor) {
  MoveTo(cursor.row, cursor.column);
  // MoveTo has cleared the flag; it returns only if the cursor, perhaps clamped, still stands at
  // the limit.
  cursor_.wrapPending = cursor.wrapPending && cursor_.column == RightLimit();
}

void Screen::MoveTo(int row, int column) {
  row = std::clamp(row, 0, Rows() - 1);
  cursor_ = {row, std::clamp(column, 0, LastColumn(row))};
}

void Screen::Address(int row, int column) {
  const CellRect area = AddressableArea();
  MoveTo(std::clamp(area.top + row, area.top, area.bottom), std::clamp(area.left + column, area.left, area.right));
}

// A margin stops only a cursor that has not passed it yet. With margins 5 to 10, a cursor on row
// 12 moves up as far as 5 but down to the last row.
void Screen::MoveRows(int count) {
  const CellRect margins = Margins();
  const int top = cursor_.row >= margins.top ? margins.top : 0;
  const int bottom = cursor_.row <= margins.bottom ? margins.bottom : Rows() - 1;
  MoveTo(std::clamp(cursor_.row + count, top, bottom), cursor_.column);
}

void Screen::MoveColumns(int count) {
  const int left = cursor_.column >= Margins().left ? Margins().left : 0;
  MoveTo(cursor_.row, std::min(std::max(cursor_.column + count, left), RightLimit()));
}

int Screen::RightLimit() const {
  const int right = Margins().right;
  const int last = LastColumn(cursor_.row);
  return cursor_.column <= right ? std::min(right, last) : last;
}

void Screen::CarriageReturn() {
  const int left = Margins().left;
  cursor_.column = cursor_.column >= left ? left : 0;
  cursor_.wrapPending = false;
}

bool Screen::CursorInMargins() const { return Margins().HasRow(cursor_.row) && Margins().HasColumn(cursor_.column); }

void Screen::Index() {
  const CellRect margins = Margins();
  cursor_.wrapPending = false;
  // Below the bottom margin this stops at the last row through MoveTo's clamp, without scrolling.
  if (cursor_.row != margins.bottom) return MoveTo(cursor_.row + 1, cursor_.column);
  if (!modes.autoScroll) return MoveTo(margins.top, cursor_.column);
  if (margins.HasColumn(cursor_.column) && !onStatusLine_) ScrollUp(1);
}

void Screen::ReverseIndex() {
  cursor_.wrapPending = false;
  if (cursor_.row != Margins().top) return MoveTo(cursor_.row - 1, cursor_.column);
  if (CursorInMargins() && !onStatusLine_) ScrollDown(1);
}

void Screen::ForwardIndex() {
  if (cursor_.column != Margins().right) return MoveTo(cursor_.row, cursor_.column + 1);
  if (CursorInMargins()) ShiftColumns(Margins(), -1);
}

void Screen::BackIndex() {
  if (cursor_.column != Margins().left) return MoveTo(cursor_.row, cursor_.column - 1);
  if (CursorInMargins()) ShiftColumns(Margins(), 1);
}

void Screen::WrapLine() {
  if (onStatusLine_) return;
  if (onWrap) onWrap();
  // Going to the left margin first lets Index scroll even when the text ran to the right of the
  // margins.
  MoveTo(cursor_.row, Margins().left);
  Index();
}

void Screen::PutText(std::span<const uint8_t> characters, CellAttributes attributes) {
  while (!characters.empty()) {
    // The wrap waits for the next character, so text that just fills the bottom line doesn't
    // scroll it.
    if (cursor_.wrapPending && modes.autoWrap) WrapLine();
    const int right = RightLimit();
    const int count = static_cast<int>(std::min<size_t>(characters.size(), right - cursor_.column + 1));
    if (modes.insert) ShiftColumns({cursor_.row, cursor_.column, cursor_.row, right}, count);
    memory_.Write(LineAt(cursor_.row), cursor_.column, characters.first(count), attributes);
    characters = characters.subspan(count);

    // With 80 columns and the cursor at 78, five characters are written as two, then three on the
    // next line. Without auto wrap the last three overwrite column 79 one by one.
    cursor_.wrapPending = cursor_.column + count > right && modes.autoWrap;
    cursor_.column = std::min(cursor_.column + count, right);
    if (cursor_.wrapPending && modes.wrapAtOnce) WrapLine();
  }
}

void Screen::PutDoubleByte(uint8_t lead, uint8_t trail, CellAttributes rendition) {
  // Both halves need a column, so a pair doesn't start at the limit; without auto wrap it steps
  // back and takes the last two.
  if (cursor_.column == RightLimit()) {
    if (modes.autoWrap) {
      WrapLine();
    } else {
      MoveColumns(-1);
    }
  }
  PutCell(MakeCell(lead, CellClass::LeadHalf, rendition));
  PutCell(MakeCell(trail, CellClass::TrailHalf, rendition));
}

}  // namespace terminal
