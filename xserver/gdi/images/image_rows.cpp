/*
 * Converts rows of pixels between the layout of X images and that of DIBs, and packs and scans
 * one-bit rows. The converters work out the padded row length of each side themselves and write
 * into memory that the caller has sized. Those for 32-bit pixels read the screen's image byte
 * order once per call and swap bytes when it is most significant first. Red and blue change places
 * on the way, since the two layouts hold them at opposite ends.
 */
#include "xserver/gdi/images/image_rows.h"

#include <algorithm>
#include <cstring>

#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

constexpr int kByteBits = 8;
constexpr int kTrueColorImageDepth = 24;

bool MostSignificantFirst() { return screenInfo.imageByteOrder == BitOrder::MsbFirst; }

// Swaps the lowest and third bytes and clears the top one: 0x112233 becomes 0x332211. Applied
// twice, it gives the low 24 bits back.
constexpr Pixel DibPixel(Pixel pixel) { return (pixel & 0xFF00) | (pixel & 0xFF) << 16 | (pixel >> 16 & 0xFF); }

}  // namespace

int BitmapView::Skip(int x, int y, bool value) const {
  const uint8_t wholeByte = value ? 0xFF : 0;
  // A byte of eight equal bits is passed in one step, but only from its first bit. That byte may
  // reach into the padding, so x can overshoot: with width 10 and a second byte of 0xFF it goes
  // from 8 to 16, and the minimum brings it back to 10. ForEachRun relies on getting exactly the
  // width when nothing more is found.
  while (x < width && At(x, y) == value) {
    const int bit = left + x;
    x += bit % kByteBits == 0 && Row(y)[bit / kByteBits] == wholeByte ? kByteBits : 1;
  }
  return std::min(x, width);
}

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), rowBytes_(BitmapRowBytes(width)), bytes_(rowBytes_ * height) {}

void UnpackDibPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels) {
  const size_t rowBytes = PixmapRowBytes(image.width, image.depth);
  const auto width = static_cast<size_t>(box.Width());
  const bool swapped = MostSignificantFirst();
  // The output has no padding: each row of the box takes exactly its width in pixels, so the span
  // must hold width times height of them.
  for (int y = box.y1; y < box.y2; ++y, pixels = pixels.subspan(width)) {
    const uint8_t* const row = image.data.data() + y * rowBytes + static_cast<size_t>(box.x1) * sizeof(Pixel);
    // A loop for each order, each simple enough for the compiler to vectorise.
    const auto read = [row](size_t x) {
      Pixel pixel;
      std::memcpy(&pixel, row + x * sizeof(Pixel), sizeof(Pixel));
      return pixel;
    };
    if (swapped) {
      for (size_t x = 0; x < width; ++x) pixels[x] = DibPixel(__builtin_bswap32(read(x)));
    } else {
      for (size_t x = 0; x < width; ++x) pixels[x] = DibPixel(read(x));
    }
  }
}

void PackPlane(std::span<const Pixel> pixels, int width, Pixel plane, std::span<uint8_t> out) {
  // The number of pixels must be a multiple of a width above zero, as the loop ends only when the
  // span is used up exactly.
  for (; !pixels.empty(); pixels = pixels.subspan(width), out = out.subspan(BitmapRowBytes(width))) {
    for (int x = 0; x < width; ++x) {
      // Bits are only ever set, hence the need for clear memory. Column 10 goes to byte 1 as 0x20.
      if (pixels[x] & plane) out[x / kByteBits] |= static_cast<uint8_t>(0x80 >> x % kByteBits);
    }
  }
}

void ExchangeRedAndBlue(std::span<Pixel> pixels) {
  for (Pixel& pixel : pixels) pixel = DibPixel(pixel);
}

void gdiFlipRows(std::span<const uint8_t> from, std::span<uint8_t> to, size_t rowBytes) {
  // The row length must not be zero, and the two spans must not overlap because the rows are
  // copied with memcpy.
  const size_t rows = from.size() / rowBytes;
  for (size_t y = 0; y < rows; ++y) std::memcpy(&to[(rows - 1 - y) * rowBytes], &from[y * rowBytes], rowBytes);
}

void gdiRows24To32(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows) {
  const size_t fromRow = DibRowBytes(width, 24);
  const size_t toRow = PixmapRowBytes(width, kTrueColorImageDepth);
  const bool swapped = MostSignificantFirst();
  for (int y = 0; y < rows; ++y) {
    const uint8_t* in = &from[static_cast<size_t>(rows - 1 - y) * fromRow];
    uint8_t* out = &to[static_cast<size_t>(y) * toRow];
    for (int x = 0; x < width; ++x, in += 3, out += sizeof(Pixel)) {
      // The bytes 0x11, 0x22, 0x33 are blue, green and red, and give 0x112233 with red lowest. The
      // top byte is zero.
      const Pixel pixel = Pixel{in[2]} | Pixel{in[1]} << 8 | Pixel{in[0]} << 16;
      const Pixel word = swapped ? __builtin_bswap32(pixel) : pixel;
      std::memcpy(out, &word, sizeof(word));
    }
  }
}

void gdiRows32To24(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, bool reverse) {
  const size_t fromRow = PixmapRowBytes(width, kTrueColorImageDepth);
  const size_t toRow = DibRowBytes(width, 24);
  const bool swapped = MostSignificantFirst();
  for (int y = 0; y < rows; ++y) {
    const uint8_t* in = &from[static_cast<size_t>(y) * fromRow];
    // With three rows and reverse set, row 0 is written to row 2. Padding at the end of an output
    // row is not written.
    uint8_t* out = &to[static_cast<size_t>(reverse ? rows - 1 - y : y) * toRow];
    for (int x = 0; x < width; ++x, in += sizeof(Pixel), out += 3) {
      Pixel pixel;
      std::memcpy(&pixel, in, sizeof(pixel));
      if (swapped) pixel = __builtin_bswap32(pixel);
      out[0] = static_cast<uint8_t>(pixel >> 16);
      out[1] = static_cast<uint8_t>(pixel >> 8);
      out[2] = static_cast<uint8_t>(pixel);
    }
  }
}

void gdiRows8To24(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, const CellColors& cells,
                  bool reverse) {
  const size_t fromRow = PixmapRowBytes(width, kByteBits);
  const size_t toRow = DibRowBytes(width, 24);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* in = &from[static_cast<size_t>(y) * fromRow];
    uint8_t* out = &to[static_cast<size_t>(reverse ? rows - 1 - y : y) * toRow];
    for (int x = 0; x < width; ++x, out += 3) {
      // A cell is one byte, so it cannot index past the 256 entries, and the image byte order does
      // not matter.
      const auto& [red, green, blue] = cells[in[x]];
      out[0] = blue;
      out[1] = green;
      out[2] = red;
    }
  }
}

}  // namespace xserver
