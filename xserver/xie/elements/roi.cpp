#include "xserver/xie/elements/roi.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace xserver::xie {
namespace {

constexpr size_t kShrinkAbove = 50;
constexpr size_t kFirstPartialRegions = 4;

using Boxes = std::vector<RoiBox>;

// Room for `more` boxes beyond the capacity.
bool Grow(Boxes& boxes, size_t more) {
  try {
    boxes.reserve(boxes.capacity() + more);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// How much a full store grows for one more box: by its count, so that it doubles, and by a fixed step once it is
// large, so that a big region does not take twice the room it needs.
constexpr size_t kDoublingUpTo = 500;
constexpr size_t kLargeGrowth = 250;
size_t GrowthOf(size_t count) { return count > kDoublingUpTo ? kLargeGrowth : std::max<size_t>(count, 1); }

bool Push(Boxes& boxes, const RoiBox& box) {
  if (boxes.size() == boxes.capacity() && !Grow(boxes, GrowthOf(boxes.size()))) return false;
  boxes.push_back(box);
  return true;
}

void FreeStore(RoiRegion& region) {
  Boxes{}.swap(region.boxes);
  region.store = RoiStore::SharedEmpty;
}

// A store less than half used gives back the rest, once it is large; keeping it is as good when memory runs out.
void Shrink(Boxes& boxes) {
  if (boxes.size() >= boxes.capacity() / 2 || boxes.capacity() <= kShrinkAbove) return;
  try {
    Boxes fitted(boxes.begin(), boxes.end());
    boxes.swap(fitted);
  } catch (const std::bad_alloc&) {
  }
}

// The region that a combination built: empty, one box that is its extents, or a store.
void Settle(RoiRegion& region, Boxes&& boxes) {
  if (boxes.empty()) {
    FreeStore(region);
    region.extents = {};
  } else if (boxes.size() == 1) {
    region.extents = boxes.front();
    FreeStore(region);
    region.store = RoiStore::Extents;
  } else {
    Shrink(boxes);
    region.boxes = std::move(boxes);
    region.store = RoiStore::Boxes;
  }
}

size_t LastBandStart(const Boxes& boxes) {
  size_t start = boxes.size();
  while (start > 0 && boxes[start - 1].y1 == boxes.back().y1) --start;
  return start;
}

// Merges the band that starts at `current` into the band before it, from `previous`, when the two touch and have
// the same x spans. Gives the start of the region's last band.
size_t RoiCoalesce(Boxes& boxes, size_t previous, size_t current) {
  if (current == previous) return current;
  const size_t end = boxes.size();
  size_t bandEnd = current;
  while (bandEnd < end && boxes[bandEnd].y1 == boxes[current].y1) ++bandEnd;
  const size_t count = bandEnd - current;
  bool merge = count != 0 && count == current - previous && boxes[previous].y2 == boxes[current].y1;
  for (size_t k = 0; merge && k < count; ++k)
    merge = boxes[previous + k].x1 == boxes[current + k].x1 && boxes[previous + k].x2 == boxes[current + k].x2;
  if (!merge) return bandEnd == end ? current : LastBandStart(boxes);
  for (size_t k = 0; k < count; ++k) boxes[previous + k].y2 = boxes[current + k].y2;
  boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(current),
              boxes.begin() + static_cast<std::ptrdiff_t>(bandEnd));
  return bandEnd == end ? previous : LastBandStart(boxes);
}

// The x spans of a band, over rows y1 to y2.
bool RoiAppendBand(Boxes& out, const RoiBox* box, const RoiBox* end, int32_t y1, int32_t y2) {
  for (; box != end; ++box)
    if (!Push(out, {box->x1, y1, box->x2, y2})) return false;
  return true;
}

using BandProc = bool (*)(Boxes& out, const RoiBox* r1, const RoiBox* r1End, const RoiBox* r2, const RoiBox* r2End,
                          int32_t y1, int32_t y2, bool& overlap);

// The union of two bands over rows y1 to y2: their boxes in x order (at equal x1 the second band's first), joined
// where they overlap or touch.
bool RoiUnionBand(Boxes& out, const RoiBox* r1, const RoiBox* r1End, const RoiBox* r2, const RoiBox* r2End, int32_t y1,
                  int32_t y2, bool& overlap) {
  const auto next = [&]() -> const RoiBox& {
    if (r1 == r1End || (r2 != r2End && r2->x1 <= r1->x1)) return *r2++;
    return *r1++;
  };
  const RoiBox& first = next();
  int32_t x1 = first.x1, x2 = first.x2;
  while (r1 != r1End || r2 != r2End) {
    const RoiBox& box = next();
    if (box.x1 <= x2) {
      if (box.x1 < x2) overlap = true;
      x2 = std::max(x2, box.x2);
      continue;
    }
    if (!Push(out, {x1, y1, x2, y2})) return false;
    x1 = box.x1;
    x2 = box.x2;
  }
  return Push(out, {x1, y1, x2, y2});
}

const RoiBox* BandEnd(const RoiBox* box, const RoiBox* end) {
  const RoiBox* at = box;
  while (at != end && at->y1 == box->y1) ++at;
  return at;
}

// Combines two valid regions band by band into `result`, which may be one of them: the rows that only one covers
// are appended when its flag says so, and the rows that both cover go through the band procedure. The result is
// built in a store of its own, and the store that it replaces is freed afterwards.
bool RoiRegionOp(RoiRegion& result, const RoiRegion& a, const RoiRegion& b, BandProc overlapping, bool appendA,
                 bool appendB, bool& overlap) {
  const RoiBox* r1 = a.First();
  const RoiBox* r1End = r1 ? r1 + a.Count() : nullptr;
  const RoiBox* r2 = b.First();
  const RoiBox* r2End = r2 ? r2 + b.Count() : nullptr;
  Boxes out;
  if (!Grow(out, 2 * size_t{std::max(a.Count(), b.Count())})) return false;
  size_t previous = 0;
  int32_t bottom = r1 && r2 ? std::min(r1->y1, r2->y1) : 0;  // of the rows handled so far
  while (r1 != r1End && r2 != r2End) {
    const RoiBox* r1BandEnd = BandEnd(r1, r1End);
    const RoiBox* r2BandEnd = BandEnd(r2, r2End);
    size_t current = out.size();
    int32_t top;
    if (r1->y1 < r2->y1) {
      const int32_t from = std::max(r1->y1, bottom), to = std::min(r1->y2, r2->y1);
      if (appendA && from < to && !RoiAppendBand(out, r1, r1BandEnd, from, to)) return false;
      top = r2->y1;
    } else if (r2->y1 < r1->y1) {
      const int32_t from = std::max(r2->y1, bottom), to = std::min(r2->y2, r1->y1);
      if (appendB && from < to && !RoiAppendBand(out, r2, r2BandEnd, from, to)) return false;
      top = r1->y1;
    } else {
      top = r1->y1;
    }
    if (out.size() != current) previous = RoiCoalesce(out, previous, current);
    bottom = std::min(r1->y2, r2->y2);
    current = out.size();
    if (bottom > top && !overlapping(out, r1, r1BandEnd, r2, r2BandEnd, top, bottom, overlap)) return false;
    if (out.size() != current) previous = RoiCoalesce(out, previous, current);
    if (r1->y2 == bottom) r1 = r1BandEnd;
    if (r2->y2 == bottom) r2 = r2BandEnd;
  }
  const size_t current = out.size();
  const bool appendRest = r1 != r1End ? appendA : appendB;
  const RoiBox* rest = r1 != r1End ? r1 : r2;
  const RoiBox* restEnd = r1 != r1End ? r1End : r2End;
  while (appendRest && rest != restEnd) {
    const RoiBox* bandEnd = BandEnd(rest, restEnd);
    if (!RoiAppendBand(out, rest, bandEnd, std::max(rest->y1, bottom), rest->y2)) return false;
    rest = bandEnd;
  }
  if (out.size() != current) RoiCoalesce(out, previous, current);
  Settle(result, std::move(out));
  return true;
}

RoiBox Covering(const RoiBox& a, const RoiBox& b) {
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// A region of bands built from the sorted boxes, with the starts of its last two bands.
struct PartialRegion {
  RoiRegion region;
  size_t previous = 0, current = 0;
};

// Puts a box on a partial region whose last band it continues or follows; false when it fits on none.
bool Scatter(PartialRegion& partial, const RoiBox& box, bool& overlap, bool& placed) {
  Boxes& boxes = partial.region.boxes;
  RoiBox& last = boxes.back();
  placed = true;
  if (box.y1 == last.y1 && box.y2 == last.y2) {
    if (box.x1 > last.x2) return Push(boxes, box);
    if (box.x1 < last.x2) overlap = true;
    last.x2 = std::max(last.x2, box.x2);
    return true;
  }
  if (box.y1 >= last.y2) {
    RoiBox& extents = partial.region.extents;
    extents.x2 = std::max(extents.x2, last.x2);
    extents.x1 = std::min(extents.x1, box.x1);
    partial.previous = partial.current - partial.previous == boxes.size() - partial.current
                           ? RoiCoalesce(boxes, partial.previous, partial.current)
                           : partial.current;
    partial.current = boxes.size();
    return Push(boxes, box);
  }
  placed = false;
  return true;
}

void Finish(PartialRegion& partial) {
  RoiRegion& region = partial.region;
  const RoiBox& last = region.boxes.back();
  region.extents.y2 = last.y2;
  region.extents.x2 = std::max(region.extents.x2, last.x2);
  if (partial.current - partial.previous == region.boxes.size() - partial.current)
    RoiCoalesce(region.boxes, partial.previous, partial.current);
  if (region.boxes.size() == 1) {
    region.extents = region.boxes.front();
    FreeStore(region);
    region.store = RoiStore::Extents;
  }
}

}  // namespace

RoiBox RoiBoxOf(const RoiRect& rectangle) {
  constexpr int64_t kLast = std::numeric_limits<int32_t>::max();
  return {rectangle.x, rectangle.y, static_cast<int32_t>(std::min(int64_t{rectangle.x} + rectangle.width, kLast)),
          static_cast<int32_t>(std::min(int64_t{rectangle.y} + rectangle.height, kLast))};
}

uint32_t RoiRegion::Count() const {
  if (store == RoiStore::Extents) return 1;
  return static_cast<uint32_t>(store == RoiStore::Boxes ? boxes.size() : 0);
}

const RoiBox* RoiRegion::First() const {
  if (store == RoiStore::Extents) return &extents;
  return store == RoiStore::Boxes ? boxes.data() : nullptr;
}

std::unique_ptr<RoiRegion> RoiRegionCreate(const RoiBox* box, uint32_t size) {
  std::unique_ptr<RoiRegion> region{new (std::nothrow) RoiRegion{}};
  if (!region) return nullptr;
  if (box) {
    region->extents = *box;
    region->store = RoiStore::Extents;
  } else if (size > 1) {
    RoiRectAlloc(*region, size);  // without memory the region stays without a store
  }
  return region;
}

void RoiRegionDestroy(std::unique_ptr<RoiRegion>& region) { region.reset(); }

bool RoiRectAlloc(RoiRegion& region, uint32_t n) {
  switch (region.store) {
    case RoiStore::Boxes:
      return Grow(region.boxes, n == 1 ? GrowthOf(region.boxes.size()) : n);
    case RoiStore::SharedEmpty:
      if (!Grow(region.boxes, n)) return false;
      region.store = RoiStore::Boxes;
      return true;
    case RoiStore::Extents:
      if (!Grow(region.boxes, size_t{n} + 1)) return false;
      region.boxes.push_back(region.extents);
      region.store = RoiStore::Boxes;
      return true;
  }
  return false;
}

bool RoiRegionAppend(RoiRegion& region, const RoiBox& box) {
  if (region.store != RoiStore::Boxes && !RoiRectAlloc(region, 1)) return false;
  return Push(region.boxes, box);
}

// Equal keys may come in any order: the union that follows gives the same region whatever their order.
void SortRoiBoxes(std::span<RoiBox> boxes) {
  std::sort(boxes.begin(), boxes.end(),
            [](const RoiBox& a, const RoiBox& b) { return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1; });
}

bool RoiRegionValidate(RoiRegion& region, bool& overlap) {
  overlap = false;
  if (region.store != RoiStore::Boxes || region.boxes.empty()) return true;
  if (region.extents.x1 < region.extents.x2) {
    // Boxes whose extents are known are in order already.
    if (region.boxes.size() == 1) {
      FreeStore(region);
      region.store = RoiStore::Extents;
    } else {
      Shrink(region.boxes);
    }
    return true;
  }
  SortRoiBoxes(region.boxes);
  const Boxes input = std::move(region.boxes);
  FreeStore(region);

  // Scatter the boxes over as few partial regions as their bands allow.
  std::vector<PartialRegion> partials;
  try {
    partials.reserve(kFirstPartialRegions);
    partials.emplace_back();
  } catch (const std::bad_alloc&) {
    return false;
  }
  PartialRegion& first = partials.front();
  first.region.extents = input.front();
  first.region.store = RoiStore::Boxes;
  if (!Grow(first.region.boxes, input.size())) return false;
  first.region.boxes.push_back(input.front());
  for (size_t i = 1; i < input.size(); ++i) {
    const RoiBox& box = input[i];
    bool placed = false;
    for (PartialRegion& partial : partials) {
      if (!Scatter(partial, box, overlap, placed)) return false;
      if (placed) break;
    }
    if (placed) continue;
    const size_t number = partials.size();
    try {
      if (number == partials.capacity()) partials.reserve(2 * number);
      partials.emplace_back();
    } catch (const std::bad_alloc&) {
      return false;
    }
    RoiRegion& added = partials.back().region;
    added.extents = box;
    added.store = RoiStore::Extents;
    const size_t left = input.size() - i - 1;
    if (!RoiRectAlloc(added, static_cast<uint32_t>(std::min<size_t>((left + number) / number, UINT32_MAX))))
      return false;
  }
  for (PartialRegion& partial : partials) Finish(partial);

  // Unite them pairwise, halving their number in each pass.
  size_t number = partials.size();
  while (number > 1) {
    const size_t half = number / 2, odd = number % 2;
    for (size_t j = odd; j < half + odd; ++j) {
      RoiRegion& target = partials[j].region;
      RoiRegion& other = partials[j + half].region;
      const RoiBox extents = Covering(target.extents, other.extents);
      if (!RoiRegionOp(target, target, other, RoiUnionBand, true, true, overlap)) return false;
      target.extents = extents;
      FreeStore(other);
    }
    number -= half;
  }
  region = std::move(partials.front().region);
  return true;
}

uint64_t RoiDataBytes(const RoiRegion& region) {
  const RoiBox* box = region.First();
  const uint32_t count = region.Count();
  uint64_t bands = 0;
  for (uint32_t k = 0; k < count; ++k)
    if (k == 0 || box[k].y1 != box[k - 1].y1) ++bands;
  return kRoiHeaderWords * 4 + 12 * bands + 8 * uint64_t{count};
}

void RectanglesToRoi(const RoiRegion& region, uint8_t* out) {
  const auto put = [&](int64_t value) {
    const auto word = static_cast<uint32_t>(value);
    std::memcpy(out, &word, sizeof word);
    out += sizeof word;
  };
  const RoiBox& e = region.extents;
  const RoiBox* box = region.First();
  const uint32_t count = region.Count();
  put(e.x1);
  put(e.y1);
  put(int64_t{e.x2} - e.x1);
  put(int64_t{e.y2} - e.y1);
  put(count);
  put(static_cast<int64_t>(RoiDataBytes(region)));  // an offset, not an address
  for (uint32_t k = 0; k < count;) {
    uint32_t end = k;
    while (end < count && box[end].y1 == box[k].y1) ++end;
    put(box[k].y1);
    put(int64_t{box[k].y2} - box[k].y1);
    put(end - k);
    int64_t at = e.x1;
    for (; k < end; ++k) {
      put(box[k].x1 - at);
      put(int64_t{box[k].x2} - box[k].x1);
      at = box[k].x2;
    }
  }
}

std::vector<RoiRect> RoiToRectangles(std::span<const uint32_t> roi) {
  if (roi.size() < kRoiHeaderWords) return {};
  std::vector<RoiRect> rectangles;
  const size_t end = std::min<size_t>(roi.size(), roi[5] / 4);
  size_t at = kRoiHeaderWords;
  while (at + 3 <= end) {
    const auto y = static_cast<int32_t>(roi[at]);
    const uint32_t rows = roi[at + 1];
    const uint32_t count = roi[at + 2];
    at += 3;
    if (at + 2 * uint64_t{count} > end) return {};
    int64_t x = static_cast<int32_t>(roi[0]);
    for (uint32_t k = 0; k < count; ++k) {
      x += roi[at + 2 * k];
      rectangles.push_back({static_cast<int32_t>(x), y, roi[at + 2 * k + 1], rows});
      x += roi[at + 2 * k + 1];
    }
    at += 2 * size_t{count};
  }
  return rectangles;
}

}  // namespace xserver::xie
