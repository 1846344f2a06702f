// Regions of interest: a client's list of rectangles, in any order and overlapping, made into a region of
// non-overlapping boxes in rows (sorted, split into partial regions of bands and united pairwise), and the run-length
// ROI data that carries the region through a photoflo.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace xserver::xie {

// A client rectangle, as the protocol sends it.
struct RoiRect {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

// x2 and y2 are exclusive.
struct RoiBox {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The box of a client rectangle; a far edge beyond the coordinates is held at the largest one.
RoiBox RoiBoxOf(const RoiRect& rectangle);

// What a region's boxes are held in.
enum class RoiStore : uint8_t {
  SharedEmpty,  // no box: an empty region, or one that has not been given a store
  Extents,      // exactly one box, the extents
  Boxes,        // `boxes`, whose capacity is the store's
};

// A valid region holds its boxes in bands of equal y1 and y2, sorted by y1 and not overlapping; the boxes of a band
// are sorted by x1 and neither overlap nor touch; two touching bands never have identical x spans.
struct RoiRegion {
  RoiBox extents;  // bounds every box; all 0 for an empty region
  RoiStore store = RoiStore::SharedEmpty;
  std::vector<RoiBox> boxes;

  uint32_t Count() const;
  const RoiBox* First() const;  // the extents when they are the one box
};

// A region that is `box`, or without one an empty region with room for `size` boxes when size is above 1. Null when
// the record cannot be had; a store that cannot be had leaves the region without one, which the caller checks.
std::unique_ptr<RoiRegion> RoiRegionCreate(const RoiBox* box, uint32_t size);
void RoiRegionDestroy(std::unique_ptr<RoiRegion>& region);

// Makes room for n more boxes: a store grows by n, or for n = 1 by its count; a region without a store gets one of
// n boxes, and a region of one box one of n + 1 that holds it. False when memory runs out.
bool RoiRectAlloc(RoiRegion& region, uint32_t n);

// Appends a box in any order, growing the store as `RoiRectAlloc` (region, 1) does. False when memory runs out.
bool RoiRegionAppend(RoiRegion& region, const RoiBox& box);

// Turns a region whose boxes are in any order into a valid region; `overlap` is set when two boxes overlapped.
// False when memory runs out.
bool RoiRegionValidate(RoiRegion& region, bool& overlap);

// Sorts by (y1, x1).
void SortRoiBoxes(std::span<RoiBox> boxes);

// ROI data, as 32-bit words in the server's order: x, y, width and height of the bounding box, the number of runs,
// the byte offset of the end of the data, then per band its first row, its rows, its number of runs and per run the
// gap before it (from x for the first, from the end of the previous run for the others) and its length.
inline constexpr size_t kRoiHeaderWords = 6;

// The bytes of a valid region's ROI data: 24 + 12 x bands + 8 x boxes.
uint64_t RoiDataBytes(const RoiRegion& region);
// Writes them at `out`, which holds `RoiDataBytes` bytes.
void RectanglesToRoi(const RoiRegion& region, uint8_t* out);

// The rectangles of ROI data, in the order of its rows; empty for data that is malformed.
std::vector<RoiRect> RoiToRectangles(std::span<const uint32_t> roi);

}  // namespace xserver::xie
