// Drawing with Windows pens through a GC's function, plane mask and line style.
#pragma once

#include <array>

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"
#include "xserver/gdi/gc/gc_private.h"

namespace xserver {

inline POINT DevicePoint(Offset point) { return {point.x, point.y}; }

std::vector<POINT> gdiConvertPoints(CoordMode mode, std::span<const Point> points, Offset shift);
// Draws a line between each pair of points; nothing when there is no memory for the lines' lengths.
void DrawSegments(const DrawableDC& dc, std::span<const POINT> ends);

// The pens that it takes to draw in a pixel through the GC's function and plane mask, each with its mix.
class PenPasses {
 public:
  // False when a pen cannot be made. The colour of `pen` is not used.
  bool Make(const DrawableDC& dc, GCRec& gc, PenSpec pen, Pixel pixel);

  // Calls draw() once with each pen selected; false when one cannot be selected.
  template <class Drawing>
  bool Draw(const DrawableDC& dc, Drawing draw) const {
    for (size_t i = 0; i < count_; ++i) {
      if (!dc->SelectPen(*pens_[i].pen)) return false;
      dc->SetMix(pens_[i].mix);
      draw();
    }
    return true;
  }

 private:
  struct PenPass {
    GdiObject* pen = nullptr;
    int mix = 0;
  };
  std::array<PenPass, 2> pens_;
  size_t count_ = 0;
};

// Calls draw() once for each pen that it takes to draw in that pixel; nothing is drawn when a pen cannot be made.
// The colour of `pen` is not used.
template <class Draw>
bool DrawWithPen(const DrawableDC& dc, GCRec& gc, PenSpec pen, Pixel pixel, Draw draw) {
  PenPasses pens;
  return pens.Make(dc, gc, pen, pixel) && pens.Draw(dc, draw);
}

// As DrawWithPen, in the GC's line style: dashes are the pen's own, and double dashes lie on a solid background line.
// Every pen is made before anything is drawn; false when one cannot be.
template <class Draw>
bool StrokeWithPen(const DrawableDC& dc, GCRec& gc, DWORD style, Draw draw) {
  PenSpec pen{style, std::max<int>(gc.lineWidth, 1)};
  PenPasses background;
  if (gc.lineStyle == LineStyle::DoubleDash && !background.Make(dc, gc, pen, gc.bgPixel)) return false;
  if (gc.lineStyle != LineStyle::Solid) pen.style |= pen.width == 1 ? PS_DOT : PS_DASH;
  PenPasses foreground;
  if (!foreground.Make(dc, gc, pen, gc.fgPixel)) return false;
  if (gc.lineStyle != LineStyle::Solid) dc->SetBackgroundMode(TRANSPARENT);
  return background.Draw(dc, draw) && foreground.Draw(dc, draw);
}

}  // namespace xserver
