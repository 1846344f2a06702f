/*
 * Collects the spans of many pieces, one list for each, so that they can be painted together
 * later. Append can cut a new piece out of another group, which lets the latest ink win.
 * FillUnique then sorts the remaining spans into rows and merges them, while Fill paints the lists
 * as they are. Lists have to be in order of y, since their first and last spans serve as the range
 * of rows.
 */
#include "xserver/mi/scan/span_group.h"

#include <algorithm>
#include <utility>

namespace xserver {
namespace {

// Growth of the piece table, and of a piece's spans when a cut splits one of them.
constexpr std::size_t kListGrowth = 16;
constexpr std::size_t kSplitGrowth = 8;

// Takes [left, right) out of the piece's spans on that row, walking both lists in order of y.
void SubtractFromList(std::vector<Span>& spans, std::span<const Span> cuts) {
  std::size_t at = 0;
  std::size_t cut = 0;
  while (at < spans.size() && cut < cuts.size()) {
    if (spans[at].y < cuts[cut].y) {
      ++at;
      continue;
    }
    if (cuts[cut].y < spans[at].y) {
      ++cut;
      continue;
    }
    Span& span = spans[at];
    const int left = span.x;
    const int right = span.x + span.width;
    const int cutLeft = cuts[cut].x;
    const int cutRight = cuts[cut].x + cuts[cut].width;
    if (cutLeft >= right || left >= cutRight) {
      // Only the span index moves on, because the same cut may meet further spans of this row. A
      // span is thus tested against one cut, so the cuts should hold at most one span per row.
      ++at;
    } else if (cutLeft <= left && cutRight >= right) {
      spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (cutLeft <= left) {
      span = {cutRight, span.y, right - cutRight};
      ++at;
    } else if (cutRight >= right) {
      span.width = cutLeft - left;
      ++at;
    } else {
      // Worked out before the list can grow, as reserve and insert invalidate the reference span.
      // Cutting 3 to 5 out of 0 to 10 leaves 0 to 3 and 5 to 10, and both halves are then skipped.
      const Span after{cutRight, span.y, right - cutRight};
      span.width = cutLeft - left;
      if (spans.size() == spans.capacity()) spans.reserve(spans.size() + kSplitGrowth);
      spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(at) + 1, after);
      at += 2;
    }
  }
}

}  // namespace

void SpanGroup::Append(std::vector<Span> list, SpanGroup* other) {
  if (list.empty()) return;
  if (lists_.size() == lists_.capacity()) lists_.reserve(lists_.capacity() * 2 + kListGrowth);
  const int first = list.front().y;
  const int last = list.back().y;
  ymin_ = std::min(ymin_, first);
  ymax_ = std::max(ymax_, last);
  lists_.push_back(std::move(list));
  // Rows are compared inclusively: a piece that shares only its first or last row with the other group still
  // overlaps it there.
  if (other && other->ymin_ <= last && first <= other->ymax_) other->Subtract(lists_.back());
}

void SpanGroup::Subtract(std::span<const Span> list) {
  if (list.empty()) return;
  const int first = list.front().y;
  const int last = list.back().y;
  for (std::vector<Span>& spans : lists_) {
    // Earlier cuts may have removed all spans of a list, which still keeps its place in lists_.
    if (spans.empty() || spans.front().y > last || first > spans.back().y) continue;
    SubtractFromList(spans, list);
  }
}

void SpanGroup::FillUnique(SpanPainter& painter, Ink ink) {
  if (lists_.empty()) return;
  if (lists_.size() == 1) {
    // A single list is painted without merging, so it must not overlap itself.
    if (!lists_.front().empty()) painter.PaintSpans(ink, lists_.front(), SpanOrder::ByRow);
    return Empty();
  }

  // One bucket for each row, laid out one after the other.
  const auto rows = static_cast<std::size_t>(ymax_ - ymin_ + 1);
  // Counts are stored one place up, so that after summing, entry row is where a bucket starts and
  // entry row + 1 where it ends. Rows with 2, 0 and 1 spans give {0, 2, 0, 1}, then {0, 2, 2, 3}.
  std::vector<std::size_t> bucketEnd(rows + 1, 0);
  for (const std::vector<Span>& spans : lists_) {
    for (const Span& span : spans) {
      if (span.y >= ymin_ && span.y <= ymax_) ++bucketEnd[static_cast<std::size_t>(span.y - ymin_) + 1];
    }
  }
  for (std::size_t row = 0; row < rows; ++row) bucketEnd[row + 1] += bucketEnd[row];
  std::vector<Span> buckets(bucketEnd[rows]);
  std::vector<std::size_t> filled(bucketEnd.begin(), bucketEnd.end() - 1);
  for (std::vector<Span>& spans : lists_) {
    for (const Span& span : spans) {
      if (span.y >= ymin_ && span.y <= ymax_) buckets[filled[static_cast<std::size_t>(span.y - ymin_)]++] = span;
    }
    spans = {};
  }

  // Each row in order of x, overlapping and touching spans made one.
  std::vector<Span> out;
  out.reserve(buckets.size());
  for (std::size_t row = 0; row < rows; ++row) {
    const auto begin = buckets.begin() + static_cast<std::ptrdiff_t>(bucketEnd[row]);
    const auto end = buckets.begin() + static_cast<std::ptrdiff_t>(bucketEnd[row + 1]);
    if (end - begin > 1) std::sort(begin, end, [](const Span& a, const Span& b) { return a.x < b.x; });
    for (auto span = begin; span != end; ++span) {
      const bool joins = span != begin && span->x <= out.back().x + out.back().width;
      if (!joins) {
        out.push_back(*span);
        continue;
      }
      Span& run = out.back();
      // The maximum matters when a span lies inside the run: 0 to 10 followed by 2 to 5 must stay
      // 10 wide.
      run.width = std::max(run.x + run.width, span->x + span->width) - run.x;
    }
  }
  Empty();
  if (!out.empty()) painter.PaintSpans(ink, out, SpanOrder::ByRow);
}

// Overlapping lists paint their common pixels more than once here.
void SpanGroup::Fill(SpanPainter& painter, Ink ink) {
  for (const std::vector<Span>& spans : lists_) {
    if (!spans.empty()) painter.PaintSpans(ink, spans, SpanOrder::ByRow);
  }
  Empty();
}

void SpanGroup::Dispose() {
  // Releases the spans but leaves the empty lists and the range of rows in place; Empty resets
  // those.
  for (std::vector<Span>& spans : lists_) spans = {};
}

void SpanGroup::Empty() {
  lists_.clear();
  // Resetting the range keeps rows of earlier pieces from widening the buckets of the next fill.
  ymin_ = kEmptyYMin;
  ymax_ = kEmptyYMax;
}

}  // namespace xserver
