/*
 * Keeps a bitmap of the view's rows, with the extra rows below them, beside the cells last drawn
 * into it, so that only differences are painted. Reset makes the bitmap and must come before the
 * first Update. An Update checks the style, moves pixels and remembered rows by the scrolled
 * distance, then reads each row into next_, paints where it differs from rows_ and swaps it in.
 * What rows_ holds must match the pixels, so whatever spoils them has to clear the cells.
 */
#include "terminal/engine/window/screen_image.h"

#include <algorithm>

#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/engine/window/selection.h"

namespace terminal {
namespace {

int RowCount() { return Engine().view.Rows() + Engine().ExtraRows(); }

void MarkCells(std::vector<ShownCell>& cells, int first, int end, Marks marks) {
  for (int i = std::max(first, 0); i < std::min<int>(end, cells.size()); ++i) cells[i].marks.Set(marks);
}

}  // namespace

void ScreenImage::Reset(HDC compatibleWith) {
  size_ = {Engine().view.Columns() * GetCellSize().cx, RowCount() * GetCellSize().cy};
  // The old DC goes before the old bitmap, since GDI does not delete a bitmap that is still
  // selected.
  dc_.Reset(CreateCompatibleDC(compatibleWith));
  // Made for the caller's DC: a fresh memory DC holds a monochrome bitmap, and one compatible with
  // it would have no colours.
  bitmap_.Reset(CreateCompatibleBitmap(compatibleWith, size_.cx, size_.cy));
  SelectObject(dc_, bitmap_);
  SetBkMode(dc_, TRANSPARENT);
  SelectAppPalette(dc_);
  Forget();
}

RECT ScreenImage::ViewArea() const { return {0, 0, size_.cx, Engine().view.Rows() * GetCellSize().cy}; }

ScreenImage::Style ScreenImage::CurrentStyle() {
  return {
      Colors(),
      {GetSetting(SettingId::InverseVideo), GetSetting(SettingId::UseAnsiColor), GetSetting(SettingId::AnsiScreenColor),
       GetSetting(SettingId::BlinkCharacters), GetSetting(SettingId::UnderlineCharacters),
       GetSetting(SettingId::BoldCharacters), GetSetting(SettingId::FrameColorIndex)},
      Engine().translation.GetSets().host,
      Engine().softFont.Generation()};
}

ScreenImage::Change ScreenImage::Update(BlinkState blink) {
  Change change;
  const Style style = CurrentStyle();
  change.restyled = std::exchange(style_, style) != style;
  if (change.restyled) Forget();
  // Rows that are new here, as all are after Forget, have no cells and are painted whole. Scroll
  // needs the resize first, as it takes a span over the view's rows.
  rows_.resize(RowCount());
  change.scrolledRows = Scroll();
  for (int index = 0; index < RowCount(); ++index) {
    ReadRow(index, blink, next_);
    const RECT painted = PaintDifference(index, next_);
    UnionRect(&change.area, &change.area, &painted);
    std::swap(rows_[index], next_);
  }
  return change;
}

int ScreenImage::Scroll() {
  const int64_t top = Engine().view.TopLine() + Engine().screen.Memory().DiscardedLines();
  const int64_t distance = top - std::exchange(topLine_, top);
  const int rows = Engine().view.Rows();
  if (distance == 0 || std::abs(distance) >= rows) return 0;

  const int count = static_cast<int>(distance);
  const RECT area = ViewArea();
  ScrollDC(dc_, 0, -count * GetCellSize().cy, &area, &area, nullptr, nullptr);
  const std::span<Row> view{rows_.data(), static_cast<size_t>(rows)};
  // With 24 rows, a count of 3 brings row 3 to the front and -3 brings row 21 there. The rows that
  // wrap round do not describe the pixels at their new place, so their cells are cleared and
  // PaintDifference draws them whole.
  std::rotate(view.begin(), view.begin() + (count + rows) % rows, view.end());
  for (Row& row : count > 0 ? view.last(count) : view.first(-count)) row.cells.clear();
  return count;
}

void ScreenImage::ReadRow(int index, BlinkState blink, Row& row) {
  const Emulator& engine = Engine();
  const Screen& screen = engine.screen;
  const bool inView = index < engine.view.Rows();
  const int line = engine.view.TopLine() + index;
  const LineHandle handle = screen.Memory().GetLineHandle(line);
  row.size = inView ? screen.Memory().SizeOf(handle) : LineSize::Single;
  cells_.resize(screen.Columns());
  inView ? screen.Memory().Read(handle, 0, cells_) : engine.ReadExtraRow(index - engine.view.Rows(), cells_);

  const CellAttributes protectedLook = engine.colors.ansi ? 0 : engine.protectedLook;
  const bool hideBlinking = blink.textHidden && IsSettingOn(SettingId::BlinkCharacters);
  row.cells.resize(cells_.size());
  // The cell is a copy, so cells_ stays as read for the hotspots. A field marker turns into a
  // default cell first, and its own attributes have no effect.
  std::ranges::transform(cells_, row.cells.begin(), [=](Cell cell) {
    if (cell.Class() == CellClass::FieldMarker) cell = {};
    if (cell.IsProtected()) cell.attributes |= protectedLook;
    return ShownCell{cell, hideBlinking && (cell.attributes & attribute::kBlink) ? Mark::BlinkedOut : Marks{}};
  });
  // Marks go on while an index is still a column of the screen; the cut to the view comes after.
  if (inView) MarkViewRow(line, row);
  const bool hasCursor =
      screen.IsStatusLineActive() ? !inView : inView && line == screen.ScreenTopLine() + screen.Row();
  if (hasCursor) MarkCells(row.cells, screen.Column(), screen.Column() + 1, blink.cursor);

  const int left = engine.view.LeftColumn();
  const int end = left + engine.view.Columns();
  row.halfCellLeft = row.size != LineSize::Single && left % 2 != 0;
  // With left at 5 and 80 columns shown, a double-width row drops 2 cells and keeps (85 + 1) / 2 -
  // 2 = 41, which cover columns 4 to 85 with both cut ends. The resize also pads with default
  // cells where the line ends before the view.
  const int first = HalveIfDoubleWidth(row.size, left);
  row.cells.erase(row.cells.begin(), row.cells.begin() + first);
  row.cells.resize(row.size == LineSize::Single ? end - left : (end + 1) / 2 - first);
}

void ScreenImage::MarkViewRow(int line, Row& row) {
  if (const auto selection = CurrentSelection()) {
    const ColumnSpan span = ColumnsInRange(Engine().screen.Memory(), *selection, line);
    MarkCells(row.cells, span.first, span.end, Mark::Selected);
  }
  if (!Display().MarkHotspots || !IsSettingOn(SettingId::HotspotsEnabled) || !IsSettingOn(SettingId::HotspotsVisible))
    return;
  std::array<bool, kMaximumColumns> marked{};
  Display().MarkHotspots(line - Engine().view.TopLine(), cells_, std::span{marked}.first(cells_.size()));
  for (size_t column = 0; column < cells_.size(); ++column) row.cells[column].marks.Set(Mark::Hotspot, marked[column]);
}

RECT ScreenImage::PaintDifference(int index, const Row& row) {
  const Row& shown = rows_[index];
  const std::vector<ShownCell>& cells = row.cells;
  size_t first = 0;
  size_t end = cells.size();
  if (shown.size == row.size && shown.halfCellLeft == row.halfCellLeft && shown.cells.size() == cells.size()) {
    while (first < end && cells[first] == shown.cells[first]) ++first;
    // Past this return some cell differs, and it stops the backward loop below without a test
    // against first.
    if (first == end) return {};
    while (cells[end - 1] == shown.cells[end - 1]) --end;

    // A glyph may lean into its neighbour; a pair and a hotspot's frame are drawn as a whole.
    const auto joined = [&](size_t i) {
      return cells[i].marks.Has(Mark::Hotspot) || cells[i].cell.Class() == CellClass::TrailHalf;
    };
    // Widens by one cell on each side, except at the row's ends: if only cell 10 differs, cells 9
    // to 11 are painted.
    first -= first > 0;
    end += end < cells.size();
    while (first > 0 && joined(first)) --first;
    while (end < cells.size() && joined(end)) ++end;
  }
  const SIZE cell = GetCellSize();
  const LONG width = row.size == LineSize::Single ? cell.cx : 2 * cell.cx;
  const LONG shift = row.halfCellLeft ? cell.cx : 0;
  const LONG left = static_cast<LONG>(first) * width - shift;
  PaintCells(dc_, {left, index * cell.cy}, std::span{cells}.subspan(first, end - first), row.size);
  // With halfCellLeft and cells 8 pixels wide, cell 0 starts at -8, so the result is clipped to
  // the bitmap.
  return {std::max(left, LONG{0}), index * cell.cy, std::min(static_cast<LONG>(end) * width - shift, size_.cx),
          (index + 1) * cell.cy};
}

}  // namespace terminal
