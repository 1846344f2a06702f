// Clipping a line of width 0 to a box so that the part that remains touches exactly the pixels that the whole line
// would touch inside the box.
#pragma once

#include <cstdint>

#include "xserver/core/region/geometry.h"

namespace xserver {

// A box whose limits are all inside it.
struct ClipBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
};

// The box of the pixels of a painter's bounds.
constexpr ClipBox ClipBoxOf(const BoxRec& box) { return {box.x1, box.y1, box.x2 - 1, box.y2 - 1}; }

// Where a point lies against a clip box; the bits combine.
namespace outcode {
inline constexpr unsigned kBelow = 1;
inline constexpr unsigned kAbove = 2;
inline constexpr unsigned kRight = 4;
inline constexpr unsigned kLeft = 8;
}  // namespace outcode

// The direction of a segment from its start; a segment runs along x only when |dx| > |dy|.
namespace octant {
inline constexpr unsigned kYMajor = 1;
inline constexpr unsigned kYDecreasing = 2;
inline constexpr unsigned kXDecreasing = 4;
}  // namespace octant

unsigned Outcode(const ClipBox& box, Offset point);
unsigned Octant(Offset from, Offset to);

enum class ClipResult { Rejected = -1, Accepted = 1 };

// Cuts the segment from `start` to `end`, whose outcodes are given, to the box. When some of it remains, the ends
// are replaced by the first and last pixels inside, and each clipped flag holds the outcodes that were cut away at
// that end; when none does, the flags are the ends' outcodes. dx and dy are the absolute differences of the ends.
ClipResult miClipThinLine(const ClipBox& box, Offset& start, Offset& end, std::int64_t dx, std::int64_t dy,
                          unsigned& startClipped, unsigned& endClipped, unsigned octant, unsigned startOutcode,
                          unsigned endOutcode);

}  // namespace xserver
