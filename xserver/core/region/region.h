// Regions: sets of pixels held as y-x banded lists of boxes. Every clip list, exposure and saved area is one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "xserver/core/region/geometry.h"

namespace xserver {

// Boxes are sorted by y1, then x1. The boxes of a band share y1 and y2 and do not touch, and adjacent bands differ, so
// equal sets have equal lists. A region of one box holds no memory.
class RegionRec {
 public:
  RegionRec() = default;
  // The pixels of the box; empty when the box has no area.
  explicit RegionRec(const BoxRec& box) : extents_(box.HasArea() ? box : BoxRec{}) {}

  // The union of boxes in any order. `overlapped` learns whether two of them shared a pixel.
  static RegionRec FromBoxes(std::vector<BoxRec> boxes, bool* overlapped = nullptr);

  // A box given to Reset that lacks extent in one direction only counts as not empty.
  bool Empty() const { return boxes_.empty() && extents_.x1 >= extents_.x2 && extents_.y1 >= extents_.y2; }
  const BoxRec& Extents() const { return extents_; }
  std::span<const BoxRec> Boxes() const {
    return boxes_.empty() ? std::span<const BoxRec>{&extents_, Empty() ? 0u : 1u} : std::span<const BoxRec>{boxes_};
  }
  std::size_t BoxCount() const { return Boxes().size(); }

  void Clear();
  // Becomes the box as it stands.
  void Reset(const BoxRec& box);
  // What leaves the coordinate range is cut off.
  void Translate(int dx, int dy);
  void Translate(Offset by) { Translate(by.x, by.y); }
  RegionRec Translated(int dx, int dy) const;
  RegionRec Translated(Offset by) const { return Translated(by.x, by.y); }

  RegionRec& operator&=(const RegionRec& other);
  RegionRec& operator|=(const RegionRec& other);
  RegionRec& operator-=(const RegionRec& other);
  bool operator==(const RegionRec& other) const;

 private:
  friend class BandWriter;

  BoxRec extents_;
  std::vector<BoxRec> boxes_;  // none, or at least two
};

RegionRec miIntersect(const RegionRec& a, const RegionRec& b);
RegionRec miUnion(const RegionRec& a, const RegionRec& b);
RegionRec miSubtract(const RegionRec& minuend, const RegionRec& subtrahend);
// The box without the region.
RegionRec miInverse(const RegionRec& region, const BoxRec& box);

// The union of protocol rectangles. A list that is already banded is recognised and taken in one pass, so a client's
// claim about its ordering is not needed, and never trusted.
RegionRec miRectsToRegion(std::span<const Rect> rects);

enum class RectIn { Out, In, Part };
RectIn miRectIn(const RegionRec& region, const BoxRec& box);
// The box of the region that holds the point.
std::optional<BoxRec> miPointInRegion(const RegionRec& region, int x, int y);

// The parts of the spans inside the region: in their own order for a region of one box, else ordered by row.
std::vector<Span> miClipSpans(const RegionRec& region, std::span<const Span> spans, bool sorted);
// The number of boxes in the largest band.
std::size_t miFindMaxBand(const RegionRec& region);

// The leading boxes of a banded list that share the first one's rows.
std::span<const BoxRec> FirstBand(std::span<const BoxRec> boxes);

// The boxes in an order in which each can be copied by `shift` without overwriting one that is yet to be read.
std::vector<BoxRec> BoxesInCopyOrder(std::span<const BoxRec> banded, Offset shift);

}  // namespace xserver
