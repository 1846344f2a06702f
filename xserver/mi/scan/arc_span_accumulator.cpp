/*
 * Keeps, for each row, sorted runs of pixels that neither overlap nor touch, and merges added
 * spans into them. The rows lie in a deque that counts from the topmost row so far and grows at
 * either end; flushing turns the runs back into spans.
 */
#include "xserver/mi/scan/arc_span_accumulator.h"

#include <algorithm>
#include <utility>

namespace xserver {

ArcSpanAccumulator::Row& ArcSpanAccumulator::RowAt(int y) {
  // firstRow_ is out of date after a flush and is set anew here.
  if (rows_.empty()) firstRow_ = y;
  for (; y < firstRow_; --firstRow_) rows_.emplace_front();
  const auto index = static_cast<std::size_t>(y - firstRow_);
  if (index >= rows_.size()) rows_.resize(index + 1);
  return rows_[index];
}

void ArcSpanAccumulator::Add(std::span<const Span> spans) {
  for (const Span& span : spans) {
    Row& row = RowAt(span.y);
    const Run added{span.x, span.x + span.width};
    // Touching counts: with 0-5, 8-10 and 15-20 in the row, adding 5-8 finds the first two and
    // leaves 0-10 and 15-20.
    const auto first = std::ranges::lower_bound(row, added.left, {}, &Run::right);
    const auto last = std::ranges::upper_bound(first, row.end(), added.right, {}, &Run::left);
    if (first == last) {
      row.insert(first, added);
      continue;
    }
    *first = {std::min(first->left, added.left), std::max(std::prev(last)->right, added.right)};
    row.erase(std::next(first), last);
  }
}

void ArcSpanAccumulator::Flush(SpanPainter& painter, Ink ink) {
  std::vector<Span> spans;
  int y = firstRow_;
  for (const Row& row : rows_) {
    for (const Run& run : row) spans.push_back({run.left, y, run.right - run.left});
    ++y;
  }
  rows_.clear();
  if (!spans.empty()) painter.PaintSpans(ink, spans, SpanOrder::ByRow);
}

}  // namespace xserver
