// One string on its way to the screen.
#pragma once

#include <span>

#include "xserver/fonts/record/font.h"
#include "xserver/gdi/device/passes.h"

namespace xserver {

struct TextLine {
  FontRec& font;
  std::span<const uint8_t> bytes;
  bool wide;      // two bytes to a character, the row first
  bool image;     // drawn on its background
  Offset origin;  // in screen coordinates

  size_t Length() const { return bytes.size() / (wide ? 2 : 1); }

  // The background of image text that advances by `width`.
  BoxRec Background(int width) const {
    const FontInfo& info = font.info;
    return BoxAt(origin.x + std::min(width, 0), origin.y - info.fontAscent, std::abs(width),
                 info.fontAscent + info.fontDescent);
  }
};

// Image text ignores the GC's function and fill style.
inline Paint ImagePaint(const GCRec& gc) { return {GX::Copy, gc.planemask, gc.fgPixel, gc.bgPixel}; }

inline Paint ImageBackgroundPaint(const GCRec& gc) { return {GX::Copy, gc.planemask, gc.bgPixel}; }

}  // namespace xserver
