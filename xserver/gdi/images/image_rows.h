// The rows of images as clients send and receive them, to and from lists of pixels.
#pragma once

#include <span>
#include <vector>

#include "xserver/core/records/gc.h"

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

// The pixels of a box of an image in ZPixmap or XYPixmap format, row after row.
void UnpackPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels);
// The same for a ZPixmap image of 32 bits a pixel, with red and blue exchanged as by ExchangeRedAndBlue, in one pass.
void UnpackDibPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels);

// Writes rows of `width` pixels in ZPixmap format, with only the planes of the mask.
void PackPixels(std::span<const Pixel> pixels, int width, int depth, Pixel planeMask, std::span<uint8_t> out);
// Writes one plane of rows of `width` pixels as a bitmap, into memory that is clear.
void PackPlane(std::span<const Pixel> pixels, int width, Pixel plane, std::span<uint8_t> out);

// Between pixels of depth 24, which have red in the low byte, and those of a DIB, which have blue there.
void ExchangeRedAndBlue(std::span<Pixel> pixels);

}  // namespace xserver
