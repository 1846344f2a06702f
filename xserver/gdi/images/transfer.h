// Moves pixels between memory and drawables through device-independent bitmaps.
#pragma once

#include <optional>

#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/device/passes.h"
#include "xserver/gdi/images/image_rows.h"

namespace xserver {

// Boxes are in screen coordinates.

// The X pixels of the box, row after row, inferiors included; none when memory is short.
std::vector<Pixel> ReadPixels(DrawableRec& drawable, const BoxRec& box);
// One plane of the box; none when memory is short.
std::optional<Bitmap> gdiExtractPlane(DrawableRec& drawable, const BoxRec& box, Pixel plane);

// Combines X pixels with the box by a raster operation that takes them as its source. The list is used up.
void WritePixels(const DrawableDC& dc, const BoxRec& box, std::span<Pixel> pixels, DWORD rop);
// The same for the part `inImage` of an image in ZPixmap or XYPixmap format, which `scratch` has room for.
void WriteImagePixels(const DrawableDC& dc, const BoxRec& box, const ImageRec& image, const BoxRec& inImage,
                      std::span<Pixel> scratch, DWORD rop);
// The same for a bitmap, which is given the pass's colours.
void WriteBits(const DrawableDC& dc, Offset corner, const BitmapView& bits, const Pass& pass, DWORD rop);

}  // namespace xserver
