/*
 * Works in two steps that the caller joins: one of the three conversions makes a vector of 32-bit
 * pixel values, and PackZPixmap writes such a vector into padded image rows. The conversions
 * differ in where the value comes from: the index itself, a search of the colormap, or components
 * shifted into masks. Nothing is kept between calls, so each result depends on its arguments
 * alone.
 */
#include "xserver/ext/glx/pixmap_pixels.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>

namespace xserver::glx {
namespace {

constexpr size_t kColorBytes = 4;
constexpr int kBitsPerByte = 8;

// Shifting a 32-bit value by 32 is undefined, so full depth has its own branch; depth 4 gives 0xF.
uint32_t DepthMask(int depth) { return depth >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << depth) - 1; }

// The square root is left out because only the order of distances matters; the largest, 3 × 255² =
// 195075, fits an int.
int Distance(const PaletteColor& a, uint8_t red, uint8_t green, uint8_t blue) {
  const int dr = int{a.red} - red;
  const int dg = int{a.green} - green;
  const int db = int{a.blue} - blue;
  return dr * dr + dg * dg + db * db;
}

// A linear search in which only a strictly smaller distance wins, so equal colours give the lowest
// index. An empty colormap gives 0.
uint32_t Nearest(std::span<const PaletteColor> colormap, bool anyAllocated, uint8_t red, uint8_t green, uint8_t blue) {
  uint32_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < colormap.size(); ++i) {
    if (anyAllocated && !colormap[i].allocated) continue;
    const int distance = Distance(colormap[i], red, green, blue);
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    best = static_cast<uint32_t>(i);
  }
  return best;
}

// A pixel of fewer than 8 bits at its place in the byte, the first pixel where the order says.
void PutSubBytePixel(uint8_t* row, size_t x, uint32_t pixel, int bits, bool msbFirst) {
  const size_t perByte = kBitsPerByte / bits;
  const size_t slot = x % perByte;
  // With 4 bits and x = 3 the pixel is the second of byte 1: shift 0 when the first pixel is the
  // high one, else 4.
  const int shift = msbFirst ? static_cast<int>((perByte - 1 - slot) * bits) : static_cast<int>(slot * bits);
  // The bits are ORed in, so the row must start zeroed and each x be written once.
  row[x / perByte] |= static_cast<uint8_t>((pixel & DepthMask(bits)) << shift);
}

void PutWholePixel(uint8_t* row, size_t x, uint32_t pixel, int bits, bool msbFirst) {
  const size_t bytes = static_cast<size_t>(bits) / kBitsPerByte;
  for (size_t b = 0; b < bytes; ++b) {
    const size_t place = msbFirst ? bytes - 1 - b : b;
    // Byte b counts from the least significant: 0x123456 at 24 bits is stored as 56 34 12, or 12
    // 34 56 with msbFirst.
    row[x * bytes + place] = static_cast<uint8_t>(pixel >> (b * kBitsPerByte));
  }
}

uint32_t Component(uint8_t value, uint32_t mask) {
  // An empty mask has 32 trailing zeros, and a shift by that many is undefined.
  if (mask == 0) return 0;
  const int bits = std::popcount(mask);
  const uint32_t scaled =
      bits >= kBitsPerByte ? uint32_t{value} << (bits - kBitsPerByte) : value >> (kBitsPerByte - bits);
  // The mask's bits must be contiguous. For mask 0xF800 the value 255 becomes 255 >> 3 = 31, then
  // 31 << 11 = 0xF800.
  return (scaled << std::countr_zero(mask)) & mask;
}

}  // namespace

std::vector<uint32_t> PixelsOfTrueColors(std::span<const uint8_t> rgbx, const ColorMasks& masks) {
  std::vector<uint32_t> pixels(rgbx.size() / kColorBytes);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* color = rgbx.data() + i * kColorBytes;
    pixels[i] = Component(color[0], masks.red) | Component(color[1], masks.green) | Component(color[2], masks.blue);
  }
  return pixels;
}

std::vector<uint32_t> PixelsOfIndices(std::span<const uint8_t> indices, int depth) {
  std::vector<uint32_t> pixels(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) pixels[i] = indices[i] & DepthMask(depth);
  return pixels;
}

std::vector<uint32_t> PixelsOfColors(std::span<const uint8_t> rgbx, std::span<const PaletteColor> colormap) {
  const bool anyAllocated = std::ranges::any_of(colormap, &PaletteColor::allocated);
  std::vector<uint32_t> pixels(rgbx.size() / kColorBytes);
  std::unordered_map<uint32_t, uint32_t> found;  // a picture holds few colours, and many pixels of each
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* color = rgbx.data() + i * kColorBytes;
    // The fourth byte stays out of the key, so colours that differ only there share one search.
    const uint32_t key = uint32_t{color[0]} << 16 | uint32_t{color[1]} << 8 | color[2];
    const auto [at, isNew] = found.try_emplace(key, 0);
    if (isNew) at->second = Nearest(colormap, anyAllocated, color[0], color[1], color[2]);
    pixels[i] = at->second;
  }
  return pixels;
}

std::vector<uint8_t> PackZPixmap(std::span<const uint32_t> pixels, int width, int height, const ZPixmapLayout& layout) {
  const int bits = layout.bitsPerPixel;
  const bool known = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (!known || width <= 0 || height <= 0 || layout.scanlinePad <= 0 || layout.scanlinePad % kBitsPerByte != 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return {};
  const size_t pad = static_cast<size_t>(layout.scanlinePad);
  // Rounds the row up to whole pads: 5 pixels of 24 bits are 120 bits, which a pad of 32 makes
  // 128, or 16 bytes.
  const size_t rowBytes = (static_cast<size_t>(width) * bits + pad - 1) / pad * pad / kBitsPerByte;
  // The zeros fill the padding and are what PutSubBytePixel ORs into.
  std::vector<uint8_t> image(rowBytes * static_cast<size_t>(height), 0);
  const uint32_t mask = DepthMask(layout.depth);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    uint8_t* row = image.data() + y * rowBytes;
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      // Bits above the depth are cleared, so depth 24 in 32 bits leaves the top byte zero.
      const uint32_t pixel = pixels[y * static_cast<size_t>(width) + x] & mask;
      if (bits == 1)
        PutSubBytePixel(row, x, pixel, bits, layout.msbFirstBits);
      else if (bits == 4)
        PutSubBytePixel(row, x, pixel, bits, layout.msbFirstBytes);
      else
        PutWholePixel(row, x, pixel, bits, layout.msbFirstBytes);
    }
  }
  return image;
}

}  // namespace xserver::glx
