// Lines of width 0 by the midpoint rule. Each pixel is computed from the unclipped start, so clipping is exact.
#include <cstdlib>

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// A segment's progress along one axis.
struct Axis {
  Axis(int from, int to) : start(from), sign(to < from ? -1 : 1), length(std::abs(to - from)) {}

  std::int64_t At(std::int64_t steps) const { return start + sign * steps; }
  // The first number of steps that lands in low <= position < high, and the first that has left it again.
  std::int64_t Enters(int low, int high) const { return std::max(sign > 0 ? low - start : start - (high - 1), 0); }
  std::int64_t Leaves(int low, int high) const { return sign > 0 ? high - start : start - low + 1; }

  int start;
  int sign;
  std::int64_t length;
};

// One span for each row; the last pixel belongs to the next segment.
void AddShallowSegment(SpanList& spans, const Axis& x, const Axis& y) {
  const auto firstStepOnRow = [&](std::int64_t row) -> std::int64_t {
    if (row == 0) return 0;
    return row > y.length ? x.length : CeilDivide((2 * row - 1) * x.length, 2 * y.length);
  };

  const BoxRec& bounds = spans.Bounds();
  const std::int64_t end = std::min(y.Leaves(bounds.y1, bounds.y2), y.length + 1);
  for (std::int64_t row = y.Enters(bounds.y1, bounds.y2); row < end; ++row) {
    const std::int64_t from = x.At(firstStepOnRow(row));
    const std::int64_t to = x.At(firstStepOnRow(row + 1));
    if (x.sign > 0) {
      spans.Add(y.At(row), from, to);
    } else {
      spans.Add(y.At(row), to + 1, from + 1);
    }
  }
}

void AddSteepSegment(SpanList& spans, const Axis& x, const Axis& y) {
  const BoxRec& bounds = spans.Bounds();
  const std::int64_t end = std::min(y.Leaves(bounds.y1, bounds.y2), y.length);
  for (std::int64_t row = y.Enters(bounds.y1, bounds.y2); row < end; ++row) {
    const std::int64_t column = x.At((2 * row * x.length + y.length) / (2 * y.length));
    spans.Add(y.At(row), column, column + 1);
  }
}

}  // namespace

void ScanThinLine(SpanPainter& painter, std::span<const Offset> points, CapStyle cap) {
  if (points.size() < 2) return;

  SpanList spans{painter.Bounds()};
  for (std::size_t i = 1; i < points.size(); ++i) {
    spans.Flush(painter);
    const Axis x{points[i - 1].x, points[i].x};
    const Axis y{points[i - 1].y, points[i].y};
    if (x.length > y.length) {
      AddShallowSegment(spans, x, y);
    } else {
      AddSteepSegment(spans, x, y);
    }
  }

  const Offset last = points.back();
  const bool closed = last == points.front() && points.size() > 2;
  if (cap != CapStyle::NotLast && !closed) spans.Add(last.y, last.x, last.x + 1);
  spans.Flush(painter);
}

}  // namespace xserver
