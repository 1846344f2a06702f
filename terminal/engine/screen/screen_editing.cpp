// Scrolling, inserting, deleting, erasing and the rectangle operations.
#include <cstdlib>

#include "terminal/engine/screen/screen.h"

namespace terminal {

// Edits areas of cells in two ways. Full-width areas of a page scroll by taking whole lines out of
// display memory and inserting blank ones, which is also how lines reach the scrollback; narrower
// areas and the status line are copied cell by cell. Cell copies pass through the one scratch row
// filled here, so a returned span holds only until the next read and can't exceed kMaximumColumns
// cells. Operations that may change the line under the cursor finish by clamping it again.
std::span<Cell> Screen::ReadScratch(LineHandle line, int column, int count) {
  const std::span<Cell> cells{scratch_.data(), static_cast<size_t>(count)};
  memory_.Read(line, column, cells);
  return cells;
}

void Screen::InsertCharacters(int count) {
  cursor_.wrapPending = false;
  if (!Margins().HasColumn(cursor_.column)) return;
  // A negative count, as DeleteCharacters passes, shifts the cells left instead.
  ShiftColumns({cursor_.row, cursor_.column, cursor_.row, RightLimit()}, count);
}

void Screen::DeleteCharacters(int count) { InsertCharacters(-count); }

void Screen::InsertLines(int count) {
  if (!CursorInMargins() || onStatusLine_) return;
  CellRect area = Margins();
  area.top = cursor_.row;
  // The area runs from the cursor's row to the bottom margin. With that margin at 20 and the
  // cursor on row 8, three inserted lines blank rows 8 to 10 and push out 18 to 20.
  ShiftRowsDown(area, count);
  MoveTo(cursor_.row, area.left);
}

void Screen::DeleteLines(int count) {
  if (!CursorInMargins() || onStatusLine_) return;
  CellRect area = Margins();
  area.top = cursor_.row;
  ShiftRowsUp(area, count, false);
  MoveTo(cursor_.row, area.left);
}

void Screen::InsertColumns(int count) {
  if (!CursorInMargins()) return;
  CellRect area = Margins();
  area.left = cursor_.column;
  ShiftColumns(area, count);
  cursor_.wrapPending = false;
}

void Screen::DeleteColumns(int count) { InsertColumns(-count); }

void Screen::ScrollUp(int count) {
  const CellRect area = Margins();
  // Saving works only for full-width areas; ShiftRowsUp ignores the flag when it copies cells.
  ShiftRowsUp(area, count, modes.saveFromRegion || area.Height() == rows_);
  if (onScroll) onScroll();
}

void Screen::ScrollDown(int count) { ShiftRowsDown(Margins(), count); }

void Screen::SaveOrDropLine(int pageLine, bool save) {
  if (save && modes.compressBlankLines && memory_.Length(memory_.PageLine(pageLine)) == 0) {
    // An empty line is saved only after a line with content, so three in a row leave one in the
    // scrollback.
    save = memory_.Length(memory_.GetLineHandle(memory_.ScrollbackLines() - 1)) > 0;
  }
  if (save) {
    memory_.MovePageLineToScrollback(pageLine);
  } else {
    memory_.RemovePageLine(pageLine);
  }
}

// The caller must have taken a line off the page first, or the lines of the following pages would
// shift.
void Screen::InsertBlankLine(int row) {
  memory_.InsertPageLine(page_ * rows_ + row);
  if (eraseAttributes != 0) memory_.Fill(LineAt(row), 0, columns_, Blank());
}

void Screen::CopyRow(CellRect area, int from, int to) {
  memory_.Write(LineAt(to), area.left, ReadScratch(LineAt(from), area.left, area.Width()));
}

void Screen::ShiftRowsUp(CellRect area, int count, bool save) {
  count = std::min(count, area.Height());
  if (!IsFullWidth(area) || onStatusLine_) {
    // Runs downward so that each row is read before it is overwritten. For rows 2 to 6 and a count
    // of 2, rows 4 to 6 move to 2 to 4, and 5 and 6 are erased.
    for (int row = area.top; row + count <= area.bottom; ++row) CopyRow(area, row + count, row);
    return Erase({area.bottom - count + 1, area.left, area.bottom, area.right});
  }
  for (; count > 0; --count) {
    SaveOrDropLine(page_ * rows_ + area.top, save);
    InsertBlankLine(area.bottom);
  }
  if (cursor_.row != area.bottom) RestoreCursor(cursor_);  // a double-width line may have come under it
}

void Screen::ShiftRowsDown(CellRect area, int count) {
  count = std::min(count, area.Height());
  if (!IsFullWidth(area) || onStatusLine_) {
    // Runs upward for the same reason, as the rows now move down.
    for (int row = area.bottom; row - count >= area.top; --row) CopyRow(area, row - count, row);
    return Erase({area.top, area.left, area.top + count - 1, area.right});
  }
  for (; count > 0; --count) {
    memory_.RemovePageLine(page_ * rows_ + area.bottom);
    InsertBlankLine(area.top);
  }
  RestoreCursor(cursor_);
}

void Screen::ShiftColumns(CellRect area, int count) {
  const int distance = std::min(std::abs(count), area.Width());
  for (int row = area.top; row <= area.bottom; ++row) {
    const std::span<Cell> cells = ReadScratch(LineAt(row), area.left, area.Width());
    if (count > 0) {
      std::shift_right(cells.begin(), cells.end(), distance);
    } else {
      std::shift_left(cells.begin(), cells.end(), distance);
    }
    // If the distance equals the width, the standard shifts move nothing, and this fill blanks the
    // whole area.
    std::ranges::fill(count > 0 ? cells.first(distance) : cells.last(distance), Blank());
    memory_.Write(LineAt(row), area.left, cells);
  }
}

void Screen::SetLineSize(int row, LineSize size) {
  if (onStatusLine_ || memory_.SizeOf(LineAt(row)) == size) return;
  memory_.SetSize(LineAt(row), size);
  // Uses the new size, so cells beyond a halved width are dropped and don't return with a later
  // change to single.
  memory_.Truncate(LineAt(row), LastColumn(row) + 1);
  RestoreCursor(cursor_);
}

void Screen::MakeLinesSingle(int top, int bottom) {
  for (int row = top; row <= bottom; ++row) SetLineSize(row, LineSize::Single);
}

void Screen::Erase(CellRect area) {
  cursor_.wrapPending = false;
  if (eraseAttributes != 0) return Fill(area, Blank());
  for (int row = area.top; row <= area.bottom; ++row) {
    const LineHandle line = LineAt(row);
    // An area that reaches the end of the text shortens the line instead of storing blanks. With
    // 50 cells, erasing 40 to 79 leaves 40. Length 0 is what ClearPage and SaveOrDropLine take for
    // an empty line.
    if (area.right + 1 >= memory_.Length(line)) {
      memory_.Truncate(line, area.left);
    } else {
      memory_.Fill(line, area.left, area.Width(), Cell{});
    }
  }
}

void Screen::EraseUnprotected(CellRect area, bool keepRendition) {
  cursor_.wrapPending = false;
  ChangeCells(area, [&](Cell& cell) {
    if (cell.IsProtected()) return;
    cell = keepRendition ? MakeCell(0, CellClass::Host, cell.attributes & ~attribute::kClass) : Blank();
  });
}

void Screen::Fill(CellRect area, Cell cell) {
  for (int row = area.top; row <= area.bottom; ++row) {
    // Each row is cut at its own last column, which lies further left on a double-width line.
    memory_.Fill(LineAt(row), area.left, std::min(area.right, LastColumn(row)) - area.left + 1, cell);
  }
}

void Screen::CopyRectangle(int fromPage, CellRect from, int toPage, int top, int left) {
  const int height = std::min(from.Height(), rows_ - top);
  const int width = std::min(from.Width(), columns_ - left);
  if (height <= 0 || width <= 0) return;
  const int source = fromPage * rows_ + from.top;
  const int target = toPage * rows_ + top;
  for (int i = 0; i < height; ++i) {
    // Copying rows 2 to 5 onto 4 to 7 of the same page starts with 5 to 7, before row 5 is
    // overwritten. Sideways overlap is harmless, as a row is read whole before it is written.
    const int row = target > source ? height - 1 - i : i;  // the areas may overlap
    memory_.Write(memory_.PageLine(target + row), left, ReadScratch(memory_.PageLine(source + row), from.left, width));
  }
}

void Screen::ClearPage() {
  if (modes.saveOnClear && !onStatusLine_) {
    int used = rows_;
    while (used > 0 && memory_.Length(LineAt(used - 1)) == 0) --used;
    // Only rows down to the last one with content are saved; text ending on row 9 sends up ten
    // lines, not the whole page.
    ShiftRowsUp(Bounds(), used, true);
  }
  // Comes before Erase, whose fill with erase attributes would otherwise stop at the end of a
  // double-width line.
  MakeLinesSingle(0, Rows() - 1);
  Erase(Bounds());
}

void Screen::ClearAll() {
  memory_.DiscardScrollback();
  for (int line = 0; line < pages_ * rows_; ++line) {
    memory_.Truncate(memory_.PageLine(line), 0);
    memory_.SetSize(memory_.PageLine(line), LineSize::Single);
  }
  memory_.Truncate(memory_.StatusLine(), 0);
  ResetMargins();
  page_ = 0;
  cursor_ = otherCursor_ = {};
}

}  // namespace terminal
