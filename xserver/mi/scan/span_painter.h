// What the scan converters paint through. They are pure geometry in the coordinates of a drawable; a painter gives
// their spans a colour and a place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xserver/core/region/geometry.h"

namespace xserver {

// The background is used for the odd dashes of double-dashed figures.
enum class Ink { Foreground, Background };

// Whether a painter may rely on spans coming in rows from the top.
enum class SpanOrder { Any, ByRow };

class SpanPainter {
 public:
  explicit SpanPainter(const BoxRec& bounds) : bounds_(bounds) {}
  virtual ~SpanPainter() = default;

  // Everything painted lies inside this box, which also spares the converters the rows that cannot be seen.
  const BoxRec& Bounds() const { return bounds_; }

  virtual void PaintSpans(Ink ink, std::span<const Span> spans, SpanOrder order) = 0;
  // A single pixel that stands alone, such as the round end of a line one pixel wide.
  virtual void PaintPixel(Ink ink, Offset point) {
    const Span span{point.x, point.y, 1};
    PaintSpans(ink, {&span, 1}, SpanOrder::ByRow);
  }
  virtual void PaintBox(Ink ink, const BoxRec& box) = 0;

 private:
  BoxRec bounds_;
};

// The rows first <= y < end.
struct RowRange {
  int first = 0;
  int end = 0;
};

// Collects spans, cut to a box.
class SpanList {
 public:
  explicit SpanList(const BoxRec& bounds) : bounds_(bounds) {}

  // Adds the pixels left <= x < right of a row.
  void Add(std::int64_t y, std::int64_t left, std::int64_t right) {
    left = std::max<std::int64_t>(left, bounds_.x1);
    right = std::min<std::int64_t>(right, bounds_.x2);
    if (left >= right || y < bounds_.y1 || y >= bounds_.y2) return;
    spans_.push_back({static_cast<int>(left), static_cast<int>(y), static_cast<int>(right - left)});
  }

  // The part of first <= y < end in which spans are kept.
  RowRange VisibleRows(std::int64_t first, std::int64_t end) const {
    const auto cut = [&](std::int64_t y) {
      return std::min<int>(std::max(ClampCoordinate(y), bounds_.y1), bounds_.y2);
    };
    return {cut(first), cut(end)};
  }

  const BoxRec& Bounds() const { return bounds_; }
  std::span<const Span> Spans() const { return spans_; }
  void Clear() { spans_.clear(); }

  void Flush(SpanPainter& painter, SpanOrder order, Ink ink = Ink::Foreground) {
    if (!spans_.empty()) painter.PaintSpans(ink, spans_, order);
    spans_.clear();
  }

 private:
  BoxRec bounds_;
  std::vector<Span> spans_;
};

}  // namespace xserver
