// The dashes of a thin polyline as a list of starting points, each with the state of the midpoint walk there, so
// that a painter can draw each dash by continuing the walk.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xserver/core/region/geometry.h"

namespace xserver {

struct DashSegment {
  // The parity of an even (on) dash and of an odd one.
  static constexpr std::uint32_t kEven = 0;
  static constexpr std::uint32_t kOdd = 0xFFFFFFFF;

  std::int16_t x = 0;
  std::int16_t y = 0;
  // The midpoint walk's increments and its error term at this point.
  std::int32_t e1 = 0;
  std::int32_t e2 = 0;
  std::int32_t e = 0;
  std::uint32_t parity = kEven;
  // The record starts a new segment of the polyline.
  bool newLine = false;
};

// One record where each segment starts and where each dash ends, and a last one that holds the polyline's end; the
// count of dash segments is the size less one. Points are absolute; the dash list is that of a GC.
std::vector<DashSegment> miDashPolyline(std::span<const Offset> points, std::span<const std::uint8_t> dashes,
                                        int dashOffset);

}  // namespace xserver
