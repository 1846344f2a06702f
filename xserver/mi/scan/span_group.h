// Gathers the overlapping pieces of one figure so that it can be painted without touching a pixel twice.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "xserver/mi/scan/span_painter.h"

namespace xserver {

class SpanGroup {
 public:
  void Append(std::span<const Span> spans);
  void Subtract(std::span<const Span> spans);
  // Paints every pixel of the group once, from the top, and leaves the group empty.
  void FillUnique(SpanPainter& painter, Ink ink);

 private:
  struct Run {
    int left;
    int right;
  };
  using Row = std::vector<Run>;  // sorted, and no two touch

  Row& RowAt(int y);

  std::deque<Row> rows_;
  int firstRow_ = 0;
};

}  // namespace xserver
