// Filled and outlined rectangles.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

void gdiPolyFillRect(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects);
void gdiPolyRectangle(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects);

}  // namespace xserver
