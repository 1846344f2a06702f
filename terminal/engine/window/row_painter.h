// Draws the cells of one row.
#pragma once

#include <windows.h>

#include <span>

#include "terminal/common/flags.h"
#include "terminal/engine/memory/cell.h"

namespace terminal {

// What the window adds to a cell.
enum class Mark : uint8_t {
  Selected = 0x01,
  BlinkedOut = 0x02,
  Hotspot = 0x04,
  BlockCursor = 0x08,
  LineCursor = 0x10,
  OutlineCursor = 0x20,
};
TERMINAL_FLAGS(Marks, Mark);

struct ShownCell {
  Cell cell;
  Marks marks;
  bool operator==(const ShownCell&) const = default;
};

// `origin` is the top left corner of the first of the cells.
void PaintCells(HDC dc, POINT origin, std::span<const ShownCell> cells, LineSize size);

}  // namespace terminal
