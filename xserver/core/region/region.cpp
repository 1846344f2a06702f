/*
 * Moves, compares and queries banded regions. The row and column lookups bisect the box list,
 * which relies on its order: y2 never falls along the list, and x2 rises within a band. The
 * queries read through Boxes(), so a region whose only box is its extents needs no list of its
 * own.
 */
#include "xserver/core/region/region.h"

#include <algorithm>
#include <utility>

#include "xserver/core/region/band_writer.h"

namespace xserver {
namespace {

// The boxes from the band that holds row y, or from the first band below it.
std::span<const BoxRec> FromRow(std::span<const BoxRec> boxes, int y) {
  return {std::ranges::partition_point(boxes, [y](const BoxRec& box) { return box.y2 <= y; }), boxes.end()};
}

// The boxes of the band that holds row y, from the first one that reaches beyond column x.
std::span<const BoxRec> BandFromColumn(std::span<const BoxRec> boxes, int x, int y) {
  const auto rest = FromRow(boxes, y);
  // When y falls in a gap between bands, `rest` starts below y and the result is empty.
  const auto bandEnd = std::ranges::partition_point(rest, [y](const BoxRec& box) { return box.y1 <= y; });
  return {std::partition_point(rest.begin(), bandEnd, [x](const BoxRec& box) { return box.x2 <= x; }), bandEnd};
}

}  // namespace

// The region keeps its top-left corner with zero size, so an emptied region still has a position.
void RegionRec::Clear() { Reset({extents_.x1, extents_.y1, extents_.x1, extents_.y1}); }

void RegionRec::Reset(const BoxRec& box) {
  extents_ = box;
  boxes_ = std::vector<BoxRec>{};
}

void RegionRec::Translate(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  const Offset by{dx, dy};
  const BoxRec moved = MoveBox(extents_, by);
  // MoveBox clamps, so unchanged extents prove that no box was cut and the banding still holds.
  // Moving x 32700..32760 by 20 gives 32720..32767, 47 wide instead of 60; boxes may then have
  // lost their area or bands become alike, so the list is rebuilt.
  if (moved.Width() == extents_.Width() && moved.Height() == extents_.Height()) {
    extents_ = moved;
    for (BoxRec& box : boxes_) box = MoveBox(box, by);
    return;
  }

  std::vector<BoxRec> kept;
  for (const BoxRec& box : Boxes()) kept.push_back(MoveBox(box, by));
  *this = FromBoxes(std::move(kept));
  if (Empty()) Reset({moved.x1, moved.y1, moved.x1, moved.y1});  // all of it went beyond the range
}

RegionRec RegionRec::Translated(int dx, int dy) const {
  RegionRec moved = *this;
  moved.Translate(dx, dy);
  return moved;
}

// `miRegionEqual`: the same extents and the same boxes in the same order.
bool RegionRec::operator==(const RegionRec& other) const {
  // Two empty regions with different corners compare unequal.
  return extents_ == other.extents_ && std::ranges::equal(Boxes(), other.Boxes());
}

std::span<const BoxRec> FirstBand(std::span<const BoxRec> boxes) {
  std::size_t count = 0;
  while (count < boxes.size() && boxes[count].y1 == boxes.front().y1) ++count;
  return boxes.first(count);
}

RectIn miRectIn(const RegionRec& region, const BoxRec& box) {
  if (region.Empty() || !region.Extents().Overlaps(box)) return RectIn::Out;
  if (region.BoxCount() == 1) return region.Extents().Contains(box) ? RectIn::In : RectIn::Part;

  bool touched = false;
  int coveredTo = box.y1;  // the rows above this one lie wholly inside the region
  for (const BoxRec& candidate : FromRow(region.Boxes(), box.y1)) {
    if (candidate.y1 >= box.y2) break;
    // A band that misses the box leaves `coveredTo` behind, so the gap shows at the next
    // overlapping box or at the end.
    if (!candidate.Overlaps(box)) continue;
    // Boxes of a band never touch, so one of them must span the full width. For rows 2..8, bands
    // 0..5 and 5..10 that both do so give In; if the second began at 6, 6 > 5 gives Part.
    if (candidate.y1 > coveredTo || candidate.x1 > box.x1 || candidate.x2 < box.x2) return RectIn::Part;
    touched = true;
    coveredTo = candidate.y2;
  }
  if (!touched) return RectIn::Out;
  return coveredTo >= box.y2 ? RectIn::In : RectIn::Part;
}

std::optional<BoxRec> miPointInRegion(const RegionRec& region, int x, int y) {
  if (!region.Extents().Contains(x, y)) return std::nullopt;
  const auto band = BandFromColumn(region.Boxes(), x, y);
  // The point lies left of the box, in a gap of the band.
  if (band.empty() || band.front().x1 > x) return std::nullopt;
  return band.front();
}

std::vector<Span> miClipSpans(const RegionRec& region, std::span<const Span> spans, bool sorted) {
  std::vector<Span> clipped;
  clipped.reserve(spans.size());
  for (const Span& span : spans) {
    // Summed in 64 bits so that a long span cannot overflow.
    const std::int64_t end = std::int64_t{span.x} + span.width;
    for (const BoxRec& box : BandFromColumn(region.Boxes(), span.x, span.y)) {
      const int left = std::max<int>(span.x, box.x1);
      const auto right = std::min<std::int64_t>(end, box.x2);
      if (left >= right) break;
      clipped.push_back({left, span.y, static_cast<int>(right - left)});
    }
  }
  const auto position = [](const Span& span) { return std::pair{span.y, span.x}; };
  if (!sorted && region.BoxCount() > 1) std::ranges::sort(clipped, {}, position);
  return clipped;
}

std::size_t miFindMaxBand(const RegionRec& region) {
  std::size_t largest = 0;
  for (auto rest = region.Boxes(); !rest.empty();) {
    const std::size_t size = FirstBand(rest).size();
    largest = std::max(largest, size);
    rest = rest.subspan(size);
  }
  return largest;
}

std::vector<BoxRec> BoxesInCopyOrder(std::span<const BoxRec> banded, Offset shift) {
  std::vector<BoxRec> ordered(banded.begin(), banded.end());
  const bool bottomUp = shift.y > 0;
  const bool rightToLeft = shift.x > 0;
  if (bottomUp) std::ranges::reverse(ordered);
  // A full reversal also turns each band right to left, so only mixed directions need more. With A
  // B above C and a shift down and left, C B A becomes C A B.
  if (bottomUp == rightToLeft) return ordered;

  for (std::span rest{ordered}; !rest.empty();) {
    const std::size_t size = FirstBand(rest).size();
    std::ranges::reverse(rest.first(size));
    rest = rest.subspan(size);
  }
  return ordered;
}

}  // namespace xserver
