// Turns what GL drew into a picture of its own into the pixels of an X drawable whose pixels are
// laid out otherwise: the indices of a colour-index format as they stand, the colours of an RGBA
// format as the nearest colours of the colormap or in the components of a TrueColor visual, packed
// into the rows of a ZPixmap image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xserver::glx {

struct PaletteColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool allocated = true;  // only allocated entries are chosen, unless none is
  bool operator==(const PaletteColor&) const = default;
};

// How a pixmap lays out the pixels of a row.
struct ZPixmapLayout {
  int depth = 8;
  int bitsPerPixel = 8;
  int scanlinePad = 32;
  bool msbFirstBytes = false;  // the image byte order, which also orders the pixels of 4 bits in a byte
  bool msbFirstBits = true;    // the bitmap bit order, which orders the pixels of 1 bit
};

// One byte a pixel; each index keeps the bits that the depth holds.
std::vector<uint32_t> PixelsOfIndices(std::span<const uint8_t> indices, int depth);

// Four bytes a pixel, red, green and blue first; each becomes the pixel of the colormap's nearest
// allocated colour.
std::vector<uint32_t> PixelsOfColors(std::span<const uint8_t> rgbx, std::span<const PaletteColor> colormap);

// Four bytes a pixel, red, green and blue first; each becomes the pixel of a TrueColor visual with
// those masks, each component scaled to the bits of its mask.
struct ColorMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
};
std::vector<uint32_t> PixelsOfTrueColors(std::span<const uint8_t> rgbx, const ColorMasks& masks);

// The rows of the image, top first, each padded as the layout says; empty when the pixels do not
// fill width × height or the layout has a pixel size that X does not know.
std::vector<uint8_t> PackZPixmap(std::span<const uint32_t> pixels, int width, int height, const ZPixmapLayout& layout);

}  // namespace xserver::glx
