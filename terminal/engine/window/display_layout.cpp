/*
 * Divides the display window between cells, margins and scroll bars. LayOutDisplay fits the
 * present page into a window, and scales the font if that is switched on. ChooseTerminalSize goes
 * the other way and changes the settings for font size, rows and columns to suit the window. Both
 * start from the room left inside the border, and count the extra rows apart from those of the
 * page.
 */
#include "terminal/engine/window/display_layout.h"

#include <algorithm>

#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"

namespace terminal {
namespace {

constexpr int kPlainMargin = 2;
constexpr int kFrameMargin = 8;

int Margin() { return IsSettingOn(SettingId::ShowTerminalFrame) ? kFrameMargin : kPlainMargin; }

// What the window has beside its cells.
SIZE Border() {
  const int bar = IsSettingOn(SettingId::ShowVerticalScrollBar) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return {2 * Margin() + bar, 2 * Margin()};
}

SIZE RoomIn(SIZE window) {
  // At least one pixel is left, however small the window is.
  return {std::max<LONG>(window.cx - Border().cx, 1), std::max<LONG>(window.cy - Border().cy, 1)};
}

SIZE Grid() { return {Engine().screen.Columns(), Engine().screen.PageRows() + Engine().ExtraRows()}; }

SIZE WindowFor(SIZE cell) {
  // This comes before Grid reads the columns and rows from the engine.
  Engine().Synchronize();
  return {Grid().cx * cell.cx + Border().cx, Grid().cy * cell.cy + Border().cy};
}

TerminalFontRecord SettingsFont() { return CellSizeForPoints(GetSetting(SettingId::FontSize)); }
SIZE SettingsCell() { return SettingsFont().Cell(); }

// The largest size whose cells are no wider and no higher than this, unless the present one is as wide.
int PointsFor(SIZE room) {
  // Grows until the next size would not fit. The minimum is returned even if it does not fit
  // either.
  int points = GetSettingMinimum(SettingId::FontSize);
  for (; points < GetSettingMaximum(SettingId::FontSize); ++points) {
    const SIZE next = CellSizeForPoints(points + 1).Cell();
    if (next.cx > room.cx || next.cy > room.cy) break;
  }
  const SIZE present = SettingsCell();
  // Several point sizes can share one cell width. The stored size is then kept if its height fits
  // too, so that resizing does not change it needlessly.
  const bool asGood = present.cx == CellSizeForPoints(points).cellWidth && present.cy <= room.cy;
  return asGood ? GetSetting(SettingId::FontSize) : points;
}

void StoreWithinRange(SettingId id, int value, int maximum) {
  SetSetting(id, std::clamp(value, GetSettingMinimum(id), maximum));
}

}  // namespace

SIZE TerminalNaturalSize() { return WindowFor(SettingsCell()); }

SIZE TerminalSizeForCellHeight(int height) {
  const SIZE smallest = GetMinimumCellSize();
  height = std::max<int>(height, smallest.cy);
  return WindowFor({std::max<LONG>(GetAverageCharWidth(height), smallest.cx), height});
}

DisplayLayout LayOutDisplay(SIZE window) {
  SIZE room = RoomIn(window);
  const bool scales = IsSettingOn(SettingId::AutoFontSize);
  DisplayLayout layout{};
  if (scales) {
    ComputeCellSize(room.cx / Grid().cx, room.cy / Grid().cy, layout.font);
  } else {
    layout.font = SettingsFont();
  }
  layout.cell = layout.font.Cell();
  layout.columns = std::clamp<int>(room.cx / layout.cell.cx, 1, Grid().cx);
  layout.horizontalBar = layout.columns < Grid().cx;
  // The bar takes its height before the rows are counted, so this has to stand between the two.
  if (layout.horizontalBar) room.cy -= GetSystemMetrics(SM_CYHSCROLL);
  // With 400 pixels, cells 16 high and one extra row, 25 rows fit and 24 of them are left for the
  // page.
  layout.rows = std::clamp<int>(room.cy / layout.cell.cy - Engine().ExtraRows(), 1, Engine().screen.PageRows());

  const SIZE used{layout.columns * layout.cell.cx, (layout.rows + Engine().ExtraRows()) * layout.cell.cy};
  layout.origin = {Margin(), Margin()};
  if (scales) {
    // Centres the cells, and keeps them at the margin if they need more than the room.
    layout.origin.x += std::max<LONG>(room.cx - used.cx, 0) / 2;
    layout.origin.y += std::max<LONG>(room.cy - used.cy, 0) / 2;
  }
  return layout;
}

// A font that scales takes its size from the width, and the height then decides the rows. A row or two
// more would not be worth a page size that the host does not expect.
void ChooseTerminalSize(SIZE window) {
  constexpr int kSpareRows = 2;
  const SIZE room = RoomIn(window);
  const int fewestRows = GetSettingMinimum(SettingId::DisplayRows);
  const bool scales = IsSettingOn(SettingId::AutoFontSize);
  if (scales) {
    // The height limits the font only so far that the fewest permitted rows still fit.
    SetSettingInternal(SettingId::FontSize,
                       PointsFor({room.cx / Grid().cx, room.cy / (fewestRows + Engine().ExtraRows())}));
  }
  // Read after the font size is stored, because SettingsCell works from that setting.
  const SIZE cell = SettingsCell();
  const int rows = room.cy / cell.cy - Engine().ExtraRows();
  if (!scales) StoreWithinRange(SettingId::DisplayColumns, room.cx / cell.cx, kMaximumColumns);
  // With a scaling font and a page of 24 rows, room for 22 to 26 leaves the page as it is, and
  // room for 27 stores 27.
  if (!scales || std::abs(rows - Engine().screen.PageRows()) > kSpareRows)
    StoreWithinRange(SettingId::DisplayRows, rows, kMaximumRows);
}

}  // namespace terminal
