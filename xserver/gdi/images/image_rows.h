// The rows of images as clients send and receive them, to and from lists of pixels.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "xserver/core/records/gc.h"
#include "xserver/core/records/screen.h"

namespace xserver {

// Rows of bits, leftmost in the top bit, each padded to four bytes.
struct BitmapView {
  const uint8_t* bits = nullptr;
  size_t rowBytes = 0;
  int left = 0;  // bits before the first pixel of each row
  int width = 0;
  int height = 0;

  const uint8_t* Row(int y) const { return bits + static_cast<size_t>(y) * rowBytes; }
  bool At(int x, int y) const { return (Row(y)[(left + x) / 8] & (0x80 >> (left + x) % 8)) != 0; }

  // The box lies inside the bitmap.
  BitmapView Part(const BoxRec& box) const { return {Row(box.y1), rowBytes, left + box.x1, box.Width(), box.Height()}; }

  // Calls visit(x, width) for each run of set bits in the row.
  template <class Visit>
  void ForEachRun(int y, Visit visit) const {
    for (int x = Skip(0, y, false); x < width;) {
      const int end = Skip(x, y, true);
      visit(x, end - x);
      x = Skip(end, y, false);
    }
  }

 private:
  // The first column from x on whose bit is not `value`.
  int Skip(int x, int y, bool value) const;
};

// A bitmap with its own memory, at first all clear.
class Bitmap {
 public:
  Bitmap(int width, int height);

  std::span<uint8_t> Bytes() { return bytes_; }
  uint8_t* Row(int y) { return bytes_.data() + static_cast<size_t>(y) * rowBytes_; }
  BitmapView View() const { return {bytes_.data(), rowBytes_, 0, width_, height_}; }

 private:
  int width_;
  int height_;
  size_t rowBytes_;
  std::vector<uint8_t> bytes_;
};

// The pixels of a box of a ZPixmap image of 32 bits a pixel, row after row, with red and blue exchanged as by
// ExchangeRedAndBlue, in one pass.
void UnpackDibPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels);

// Writes one plane of rows of `width` pixels as a bitmap, into memory that is clear.
void PackPlane(std::span<const Pixel> pixels, int width, Pixel plane, std::span<uint8_t> out);

// Between pixels of depth 24, which have red in the low byte, and those of a DIB, which have blue there.
void ExchangeRedAndBlue(std::span<Pixel> pixels);

// Row converters between X images and DIBs. A DIB row is padded to four bytes; a DIB runs from the bottom row up
// unless it is described with a negative height. Rows of 3-byte DIB pixels hold blue, green and red in that order.

constexpr size_t DibRowBytes(int width, int bitsPerPixel) {
  return BitmapRowBytes(static_cast<size_t>(width) * bitsPerPixel);
}

// Copies rows in reverse order.
void gdiFlipRows(std::span<const uint8_t> from, std::span<uint8_t> to, size_t rowBytes);
// Depth-24 X rows of 32-bit pixels from 3-byte DIB rows, reversing the rows.
void gdiRows24To32(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows);
// Depth-24 X rows of 32-bit pixels to 3-byte DIB rows, reversing the rows when asked.
void gdiRows32To24(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, bool reverse);

// The 8-bit red, green and blue of each cell of a colormap.
using CellColors = std::array<std::array<uint8_t, 3>, 256>;
// Depth-8 X rows of cells to 3-byte DIB rows of the cells' colours, reversing the rows when asked.
void gdiRows8To24(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, const CellColors& cells,
                  bool reverse);

}  // namespace xserver
