/*
 * Shrinks a component's rows by averaging boxes of samples, and enlarges them by interpolating or
 * repeating samples. Both directions work over the whole pitch, so the padding right of the image
 * must hold usable samples too. Nothing is kept between calls.
 */
#include "xserver/codecs/jpeg/sampling.h"

namespace xserver::codecs::jpeg {
namespace {

// Forced inlining carries Downsample's constant ratios into these loops and the division.
[[gnu::always_inline]] inline void AverageBoxes(const SampleRows& full, SampleRows& reduced, size_t across,
                                                size_t down) {
  const size_t count = across * down;
  for (size_t row = 0; row < reduced.count; ++row) {
    const uint8_t* in = full.Row(row * down);
    uint8_t* out = reduced.Row(row);
    for (size_t column = 0; column < reduced.pitch; ++column, in += across) {
      // Starting from half the divisor rounds to nearest: samples 1, 2, 2, 2 give (2 + 7) / 4 = 2.
      size_t sum = count / 2;
      for (size_t y = 0; y < down; ++y)
        for (size_t x = 0; x < across; ++x) sum += in[y * full.pitch + x];
      out[column] = static_cast<uint8_t>(sum / count);
    }
  }
}

// Doubles a row, each output weighing the nearer input by 3 and the farther by 1 in both directions. With the row as
// its own neighbour this is the horizontal filter alone.
void TriangleFilter(const uint8_t* row, const uint8_t* neighbour, size_t width, uint8_t* out) {
  const auto blend = [](unsigned nearer, unsigned farther) {
    // The weights total 16; the largest result is (4 x 1020 + 8) >> 4 = 255, which fits a byte.
    return static_cast<uint8_t>((3 * nearer + farther + 8) >> 4);
  };
  unsigned left = 3 * row[0] + neighbour[0];
  *out++ = blend(left, left);
  // With the row as its own neighbour, 10, 20 becomes 10, 13, 18, 20.
  for (size_t column = 1; column < width; ++column) {
    const unsigned right = 3 * row[column] + neighbour[column];
    *out++ = blend(left, right);
    *out++ = blend(right, left);
    left = right;
  }
  *out = blend(left, left);
}

}  // namespace

void Downsample(const SampleRows& full, SampleRows& reduced) {
  const size_t across = full.pitch / reduced.pitch;
  const size_t down = full.count / reduced.count;
  // The common ratios are spelled out so that they are compiled without loops and divisions.
  if (across == 2 && down == 2)
    AverageBoxes(full, reduced, 2, 2);
  else if (across == 2 && down == 1)
    AverageBoxes(full, reduced, 2, 1);
  else
    AverageBoxes(full, reduced, across, down);
}

void Upsample(const SampleRows& reduced, const uint8_t* above, const uint8_t* below, SampleRows& full) {
  const size_t across = full.pitch / reduced.pitch;
  const size_t down = full.count / reduced.count;
  for (size_t row = 0; row < full.count; ++row) {
    const uint8_t* in = reduced.Row(row / down);
    uint8_t* out = full.Row(row);
    // Other ratios, 1 across by 2 down among them, repeat samples and ignore both neighbour rows.
    if (across != 2 || down > 2) {
      for (size_t column = 0; column < reduced.pitch; ++column) out = std::fill_n(out, across, in[column]);
    } else if (down == 1) {
      TriangleFilter(in, in, reduced.pitch, out);
    } else if (row % 2 == 0) {
      // The upper row of each pair leans on the input row above, which only the first output row
      // takes from the caller.
      TriangleFilter(in, row == 0 ? above : in - reduced.pitch, reduced.pitch, out);
    } else {
      TriangleFilter(in, row + 1 == full.count ? below : in + reduced.pitch, reduced.pitch, out);
    }
  }
}

}  // namespace xserver::codecs::jpeg
