// The rows of the upper half of a wide ellipse outline. They depend only on its size and the line's width, and are
// costly to find, so the tables used last are kept.
#pragma once

#include <memory>
#include <vector>

namespace xserver {

// Two runs of pixels, as offsets from the centre column.
struct ArcRow {
  int leftX = 0;
  int leftWidth = 0;
  int rightX = 0;
  int rightWidth = 0;
};

struct ArcSpanTable {
  // The first row's distance from the middle; each further row is one nearer.
  int k = 0;
  std::vector<ArcRow> rows;
  // The leading rows that pass above the hole. Their left run is the whole row.
  int solidRows = 0;
  // The outline's highest point is a pixel of its own, above the first row.
  bool top = false;
  // The last row is the horizontal axis, which both halves share.
  bool bot = false;
  // In the row after the solid ones the hole is a single pixel, and only in the upper half.
  bool hole = false;
};

// The line's width is at least 1. Tables of arcs up to a certain height are cached; a taller one is built for the
// caller alone and freed when the caller lets it go.
std::shared_ptr<const ArcSpanTable> miGetArcSpanTable(int lineWidth, int width, int height);

// While one lives, the table of the last tall arc is kept, so that the dashes of one arc share it. It is freed when
// the last hold ends.
class TallArcTableHold {
 public:
  TallArcTableHold();
  ~TallArcTableHold();
  TallArcTableHold(const TallArcTableHold&) = delete;
  TallArcTableHold& operator=(const TallArcTableHold&) = delete;
};

}  // namespace xserver
