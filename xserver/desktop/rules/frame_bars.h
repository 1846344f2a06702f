// The bars that draw, move and remove an inverted rubber-band frame. Each bar is inverted once, so a bar drawn twice
// is gone again.
#pragma once

#include <cstdint>
#include <vector>

namespace xserver {

// In screen coordinates; right and bottom are left out.
struct FrameRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const FrameRect&) const = default;
};

// `width` of the left and right bars, `height` of the top and bottom ones.
struct FrameThickness {
  std::int32_t width = 1;
  std::int32_t height = 1;
};

struct Bar {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Bar&) const = default;
};

// The four bars of the frame: top and bottom across the whole width, the sides between them. A rectangle too thin for
// its bars to keep apart is one bar, since overlapping bars would invert their common pixels back.
std::vector<Bar> FrameBars(const FrameRect& rect, FrameThickness thickness);

// What turns the old frame into the new one. With at most one side and one of top or bottom moved, only what
// differs; otherwise the whole new frame and then the whole old one.
std::vector<Bar> FrameMoveBars(const FrameRect& old, const FrameRect& now, FrameThickness thickness);

}  // namespace xserver
