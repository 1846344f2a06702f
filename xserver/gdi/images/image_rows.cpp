#include "xserver/gdi/images/image_rows.h"

#include <algorithm>
#include <cstring>

#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

constexpr int kWordBits = 32;
constexpr int kByteBits = 8;
constexpr Pixel kNibble = 0xF;

bool MostSignificantFirst() { return screenInfo.imageByteOrder == BitOrder::MsbFirst; }

// Where a pixel of four bits lies in its byte.
int NibbleShift(size_t x) { return (x % 2 == 0) == MostSignificantFirst() ? 4 : 0; }

void UnpackRow(const uint8_t* row, int bitsPerPixel, size_t first, std::span<Pixel> pixels) {
  if (bitsPerPixel == kWordBits) {
    std::memcpy(pixels.data(), row + first * sizeof(Pixel), pixels.size_bytes());
    if (MostSignificantFirst()) std::ranges::for_each(pixels, [](Pixel& pixel) { pixel = __builtin_bswap32(pixel); });
  } else if (bitsPerPixel == kByteBits) {
    std::copy_n(row + first, pixels.size(), pixels.begin());
  } else {
    for (size_t x = first; Pixel & pixel : pixels) {
      pixel = row[x / 2] >> NibbleShift(x) & kNibble;
      ++x;
    }
  }
}

constexpr Pixel DibPixel(Pixel pixel) { return (pixel & 0xFF00) | (pixel & 0xFF) << 16 | (pixel >> 16 & 0xFF); }

void PackRow(std::span<const Pixel> pixels, int bitsPerPixel, Pixel planeMask, uint8_t* row) {
  const bool swapped = MostSignificantFirst();
  for (size_t x = 0; x < pixels.size(); ++x) {
    const Pixel pixel = pixels[x] & planeMask;
    if (bitsPerPixel == kWordBits) {
      const Pixel word = swapped ? __builtin_bswap32(pixel) : pixel;
      std::memcpy(row + x * sizeof(Pixel), &word, sizeof(word));
    } else if (bitsPerPixel == kByteBits) {
      row[x] = static_cast<uint8_t>(pixel);
    } else {
      row[x / 2] |= static_cast<uint8_t>((pixel & kNibble) << NibbleShift(x));
    }
  }
}

// The most significant plane comes first.
void UnpackPlanes(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels) {
  std::ranges::fill(pixels, 0);
  const size_t rowBytes = BitmapRowBytes(image.leftPad + image.width);
  for (int plane = 0; plane < image.depth; ++plane) {
    const uint8_t* const bits = image.data.data() + plane * rowBytes * image.height;
    const BitmapView view = BitmapView{bits, rowBytes, image.leftPad, image.width, image.height}.Part(box);
    auto pixel = pixels.begin();
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x, ++pixel) *pixel = *pixel << 1 | (view.At(x, y) ? 1 : 0);
    }
  }
}

}  // namespace

int BitmapView::Skip(int x, int y, bool value) const {
  const uint8_t wholeByte = value ? 0xFF : 0;
  while (x < width && At(x, y) == value) {
    const int bit = left + x;
    x += bit % kByteBits == 0 && Row(y)[bit / kByteBits] == wholeByte ? kByteBits : 1;
  }
  return std::min(x, width);
}

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), rowBytes_(BitmapRowBytes(width)), bytes_(rowBytes_ * height) {}

void UnpackPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels) {
  if (image.format == ImageFormat::XYPixmap) return UnpackPlanes(image, box, pixels);
  const size_t rowBytes = PixmapRowBytes(image.width, image.depth);
  const int bitsPerPixel = BitsPerPixel(image.depth);
  for (int y = box.y1; y < box.y2; ++y, pixels = pixels.subspan(box.Width())) {
    UnpackRow(image.data.data() + y * rowBytes, bitsPerPixel, box.x1, pixels.first(box.Width()));
  }
}

void UnpackDibPixels(const ImageRec& image, const BoxRec& box, std::span<Pixel> pixels) {
  const size_t rowBytes = PixmapRowBytes(image.width, image.depth);
  const auto width = static_cast<size_t>(box.Width());
  const bool swapped = MostSignificantFirst();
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

void PackPixels(std::span<const Pixel> pixels, int width, int depth, Pixel planeMask, std::span<uint8_t> out) {
  const size_t rowBytes = PixmapRowBytes(width, depth);
  const int bitsPerPixel = BitsPerPixel(depth);
  for (; !pixels.empty(); pixels = pixels.subspan(width), out = out.subspan(rowBytes)) {
    PackRow(pixels.first(width), bitsPerPixel, planeMask, out.data());
  }
}

void PackPlane(std::span<const Pixel> pixels, int width, Pixel plane, std::span<uint8_t> out) {
  for (; !pixels.empty(); pixels = pixels.subspan(width), out = out.subspan(BitmapRowBytes(width))) {
    for (int x = 0; x < width; ++x) {
      if (pixels[x] & plane) out[x / kByteBits] |= static_cast<uint8_t>(0x80 >> x % kByteBits);
    }
  }
}

void ExchangeRedAndBlue(std::span<Pixel> pixels) {
  for (Pixel& pixel : pixels) pixel = DibPixel(pixel);
}

}  // namespace xserver
