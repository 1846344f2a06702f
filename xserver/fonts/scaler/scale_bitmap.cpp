/*
 * Draws one glyph through an inverse matrix: for each pixel of the new box, Sample finds the
 * source pixel under its centre and asks a predicate whether to set it. Without shrinking, the
 * predicate reads BitImage directly. Otherwise GreyImage first averages the source over a small
 * box, and ErrorDiffusion turns the sampled greys back into black and white. ErrorDiffusion
 * carries state from pixel to pixel, so Sample must visit them row by row, from left to right,
 * without skipping any.
 */
#include "xserver/fonts/scaler/scale_bitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace xserver {
namespace {

constexpr int kFractionBits = 16;
constexpr int kBlack = 255;
constexpr int kThreshold = 128;

// Thin strokes would fade away under the filter, so its result is strengthened by 3/4 of the box's area.
constexpr int kGainNumerator = 192;
constexpr int kGainDenominator = 256;

// Sixteenths of a pixel's error that go to each neighbour.
constexpr int kErrorRight = 7;
constexpr int kErrorBelowLeft = 3;
constexpr int kErrorBelow = 5;
constexpr int kErrorBelowRight = 1;
// The four shares add up to 7 + 3 + 5 + 1 = 16, so the whole error is handed on.
constexpr int kErrorParts = 16;

// Rounds down, not towards zero: -0.000001 becomes -1 and stays -1 after the later shift, outside
// the glyph, where truncation would give column 0. NaN must be caught before the cast, which is
// undefined for it.
int64_t ToFixed(double value) {
  constexpr double kLimit = 1 << 24;  // far outside any glyph, and far from overflow when added up along a row
  return std::isnan(value)
             ? 0
             : static_cast<int64_t>(std::floor(std::clamp(value, -kLimit, kLimit) * (1 << kFractionBits)));
}

struct FilterBox {
  int width = 1;
  int height = 1;

  bool Blurs() const { return width > 1 || height > 1; }
};

// A side is the number of source pixels per new pixel, rounded up, but at most half the glyph's
// side and at least 1. Factor 0.4 with width 20 gives ceil(2.5) = 3; a glyph 3 wide gets 3 / 2 = 1
// and is not blurred across.
FilterBox ChooseFilterBox(const CharMetrics& source, const ScaleFactors& factors) {
  if (factors.dx <= 0 || factors.dy <= 0) return {};
  const auto side = [](int size, double factor) {
    return std::max(1, std::min(size / 2, TruncateToInt(std::ceil(1 / factor))));
  };
  return {side(source.BoxWidth(), factors.dx), side(source.BoxHeight(), factors.dy)};
}

class BitImage {
 public:
  BitImage(const GlyphFormat& format, const GlyphRec& glyph)
      : format_(format), glyph_(glyph), rowBytes_(PaddedRowBytes(glyph.metrics.BoxWidth(), format.glyphPad)) {}

  int Width() const { return glyph_.metrics.BoxWidth(); }
  int Height() const { return glyph_.metrics.BoxHeight(); }
  bool Contains(int64_t x, int64_t y) const { return x >= 0 && x < Width() && y >= 0 && y < Height(); }
  bool IsSet(int64_t x, int64_t y) const {
    if (!Contains(x, y)) return false;
    const uint8_t byte = glyph_.bits[static_cast<size_t>(y) * rowBytes_ + static_cast<size_t>(x / CHAR_BIT)];
    return byte & format_.PixelMask(static_cast<int>(x));
  }

 private:
  const GlyphFormat& format_;
  const GlyphRec& glyph_;
  size_t rowBytes_;
};

class GreyImage {
 public:
  GreyImage(const BitImage& bits, FilterBox box) : bits_(bits), grey_(Index(0, bits.Height())) {
    for (int y = 0; y < bits.Height(); ++y) {
      for (int x = 0; x < bits.Width(); ++x) grey_[Index(x, y)] = bits.IsSet(x, y) ? kBlack : 0;
    }
    for (int y = 0; y < bits.Height(); ++y) Average(Index(0, y), 1, bits.Width(), box.width);
    for (int x = 0; x < bits.Width(); ++x) Average(Index(x, 0), Index(0, 1), bits.Height(), box.height);
    // A lone pixel in a 3 x 3 box averages 255 / 3 = 85, then 85 / 3 = 28; the gain of 192 x 9 =
    // 1728 lifts it to 28 x 1728 / 256 = 189, above the threshold. The cap keeps fuller areas
    // within a byte.
    const int64_t gain = int64_t{kGainNumerator} * box.width * box.height;
    for (uint8_t& value : grey_)
      value = static_cast<uint8_t>(std::min<int64_t>(kBlack, value * gain / kGainDenominator));
  }

  int At(int64_t x, int64_t y) const { return bits_.Contains(x, y) ? grey_[Index(x, y)] : 0; }

 private:
  size_t Index(int64_t x, int64_t y) const { return static_cast<size_t>(y * bits_.Width() + x); }

  // Replaces a row or column by its moving average; the window shrinks at the ends.
  void Average(size_t start, size_t step, int count, int window) {
    // Here sums_[i] is the sum of the first i values, so a window costs one subtraction. The sums
    // must be complete before the second loop, which overwrites the values in place.
    sums_.assign(1, 0);
    for (int i = 0; i < count; ++i) sums_.push_back(sums_.back() + grey_[start + static_cast<size_t>(i) * step]);
    for (int i = 0; i < count; ++i) {
      // An even window reaches one further forward: 2 covers i and i + 1, while 3 covers i - 1 to
      // i + 1. Pixel i itself is always inside, so the divisor is at least 1.
      const int first = std::max(0, i - (window - 1) / 2);
      const int end = std::min(count, i + window / 2 + 1);
      const int sum = sums_[static_cast<size_t>(end)] - sums_[static_cast<size_t>(first)];
      grey_[start + static_cast<size_t>(i) * step] = static_cast<uint8_t>(sum / (end - first));
    }
  }

  // Must stay declared ahead of grey_, whose size comes from Index, which reads bits_.
  const BitImage& bits_;
  std::vector<uint8_t> grey_;
  std::vector<int> sums_;
};

// Turns grey pixels, taken row by row, into black and white ones.
class ErrorDiffusion {
 public:
  explicit ErrorDiffusion(int width) : thisRow_(static_cast<size_t>(width) + 2), nextRow_(thisRow_.size()) {}

  bool IsSet(int x, int grey) {
    const size_t here = static_cast<size_t>(x) + 1;  // a spare cell at each end takes what falls off the row
    // Stored errors are in sixteenths. A grey of 100 with nothing stored stays white and passes
    // 700 to the right; another 100 there becomes 100 + 43 = 143, turns black and hands on 143 -
    // 255 = -112.
    const int value = std::clamp(grey + thisRow_[here] / kErrorParts, 0, kBlack);
    const bool set = value >= kThreshold;
    const int error = set ? value - kBlack : value;
    thisRow_[here + 1] += error * kErrorRight;
    nextRow_[here - 1] += error * kErrorBelowLeft;
    nextRow_[here] += error * kErrorBelow;
    nextRow_[here + 1] += error * kErrorBelowRight;
    // True at the last column, x = width - 1.
    if (here + 2 == thisRow_.size()) StartNextRow();
    return set;
  }

 private:
  void StartNextRow() {
    thisRow_.swap(nextRow_);
    std::ranges::fill(nextRow_, 0);
  }

  std::vector<int> thisRow_;
  std::vector<int> nextRow_;
};

// Sets each pixel of the box for which `isSet(x, sourceX, sourceY)` holds at the source pixel under its centre.
template <typename IsSet>
void Sample(const GlyphFormat& format, const CharMetrics& source, const CharMetrics& box, std::span<uint8_t> bits,
            const SizeMatrix& inverse, IsSet isSet) {
  const size_t rowBytes = PaddedRowBytes(box.BoxWidth(), format.glyphPad);
  const int64_t stepX = ToFixed(inverse[0]);
  const int64_t stepY = ToFixed(-inverse[1]);
  for (int y = 0; y < box.BoxHeight(); ++y) {
    const double centreX = box.leftBearing + 0.5;
    const double centreY = box.ascent - y - 0.5;
    // Worked out anew for each row, so the rounding of the fixed-point steps adds up along one row
    // at most. Metrics count y upwards and bitmap rows downwards, hence the subtraction from the
    // ascent.
    int64_t sourceX = ToFixed(inverse[0] * centreX + inverse[2] * centreY - source.leftBearing);
    int64_t sourceY = ToFixed(source.ascent - (inverse[1] * centreX + inverse[3] * centreY));
    const std::span<uint8_t> row = bits.subspan(static_cast<size_t>(y) * rowBytes, rowBytes);
    for (int x = 0; x < box.BoxWidth(); ++x, sourceX += stepX, sourceY += stepY) {
      if (isSet(x, sourceX >> kFractionBits, sourceY >> kFractionBits)) {
        row[static_cast<size_t>(x / CHAR_BIT)] |= format.PixelMask(x);
      }
    }
  }
}

}  // namespace

void ScaleBitmap(const GlyphFormat& format, const GlyphRec& source, const CharMetrics& box, std::span<uint8_t> bits,
                 const SizeMatrix& inverse, const ScaleFactors& factors) {
  if (bits.empty() || !source.bits || GlyphBitmapBytes(source.metrics, format.glyphPad) == 0) return;
  const BitImage image(format, source);
  const FilterBox filter = ChooseFilterBox(source.metrics, factors);
  if (!filter.Blurs()) {
    Sample(format, source.metrics, box, bits, inverse, [&](int, int64_t x, int64_t y) { return image.IsSet(x, y); });
    return;
  }
  const GreyImage grey(image, filter);
  ErrorDiffusion diffusion(box.BoxWidth());
  Sample(format, source.metrics, box, bits, inverse,
         [&](int column, int64_t x, int64_t y) { return diffusion.IsSet(column, grey.At(x, y)); });
}

}  // namespace xserver
