// GDI has no plane mask, and cannot leave the clear bits of a stipple alone. Both are had by drawing twice: once to
// clear planes, and once to set or invert them.
#pragma once

#include <array>

#include "xserver/core/records/gc.h"
#include "xserver/gdi/device/raster_ops.h"

namespace xserver {

// How pixels are combined with the destination.
struct Paint {
  GX function = GX::Copy;
  Pixel planeMask = kAllPlanes;
  Pixel foreground = 1;
  Pixel background = 0;

  static Paint Of(const GCRec& gc) { return {gc.alu, gc.planemask, gc.fgPixel, gc.bgPixel}; }
};

inline bool CoversAllPlanes(Pixel planeMask, int depth) {
  return (planeMask & FullPlaneMask(depth)) == FullPlaneMask(depth);
}

inline bool CoversAllPlanes(const GCRec& gc) { return CoversAllPlanes(gc.planemask, gc.depth); }

// A function applied with a colour; a monochrome source gives `color` for its set bits and `clearColor` for the others.
struct Pass {
  GX function = GX::Noop;
  COLORREF color = 0;
  COLORREF clearColor = 0;
};

class Passes {
 public:
  Passes() = default;
  Passes(Pass only) { Add(only); }

  void Add(Pass pass) {
    if (pass.function != GX::Noop) passes_[count_++] = pass;
  }
  const Pass* begin() const { return passes_.data(); }
  const Pass* end() const { return passes_.data() + count_; }
  bool empty() const { return count_ == 0; }

  // Calls draw(pass, items) so that the result is that of drawing the items one by one.
  template <class Item, class Draw>
  void Apply(std::span<const Item> items, Draw draw) const {
    const bool overlapMatters = count_ == 2 && passes_[1].function == GX::Xor;
    const size_t step = overlapMatters ? 1 : items.size();
    for (size_t first = 0; first < items.size(); first += step) {
      for (const Pass& pass : *this) draw(pass, items.subspan(first, step));
    }
  }

 private:
  std::array<Pass, 2> passes_;
  size_t count_ = 0;
};

// For a solid area of the foreground.
Passes gdiPlanemaskBrushes(const DrawableRec& drawable, const Paint& paint);
// For a monochrome source whose set bits are the foreground, and whose clear bits change nothing.
Passes gdiMaskedRops(const DrawableRec& drawable, const Paint& paint);
// For a monochrome source whose clear bits are the background.
Passes gdiOpaqueMaskedRops(const DrawableRec& drawable, const Paint& paint);

}  // namespace xserver
