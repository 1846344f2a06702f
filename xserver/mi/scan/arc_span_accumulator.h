// Gathers the spans of the arcs of one request, merging those that overlap or touch on a row, so that the request
// paints every pixel once.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "xserver/mi/scan/span_painter.h"

namespace xserver {

class ArcSpanAccumulator {
 public:
  void Add(std::span<const Span> spans);
  // Paints everything gathered, from the top, and leaves the accumulator empty.
  void Flush(SpanPainter& painter, Ink ink);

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
