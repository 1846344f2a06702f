/*
 * Converts between the pixels of a line and its list of colour changes. Extraction compares each
 * pixel with its left neighbour, 64 at a time; filling lays down a white line and inverts or
 * overwrites the black spans. Both take even entries of the list as starts of black and odd ones
 * as its ends.
 */
#include "xserver/codecs/runs/fax_lines.h"

#include <algorithm>
#include <cstring>

#include "xserver/codecs/runs/bit_stream.h"

namespace xserver::codecs {
namespace {

constexpr unsigned kWordBits = 64;
constexpr uint64_t kFirstPixel = uint64_t{1} << (kWordBits - 1);
constexpr uint8_t kAllPixels = 0xFF;

constexpr size_t kLineWordBits = 32;

// Paints the pixels [from, to) of a white line black: the partial words at the ends by an exclusive
// or with a mask of their pixels, the whole 32-bit words between them stored at once.
void PaintSpan(uint8_t* line, size_t from, size_t to, uint8_t black) {
  const auto invert = [line](size_t first, size_t end) {
    uint8_t* byte = line + first / 8;
    uint8_t* const last = line + (end - 1) / 8;
    uint8_t mask = kAllPixels >> first % 8;
    for (; byte != last; mask = kAllPixels) *byte++ ^= mask;
    *last ^= mask & kAllPixels << (7 - (end - 1) % 8);
  };
  // Pixels 5 to 70 split into 5 to 32 and 64 to 70, inverted, and bytes 4 to 7, stored whole.
  const size_t wholeFrom = (from + kLineWordBits - 1) / kLineWordBits * kLineWordBits;
  const size_t wholeTo = to / kLineWordBits * kLineWordBits;
  if (wholeFrom >= wholeTo) {
    invert(from, to);
    return;
  }
  if (from < wholeFrom) invert(from, wholeFrom);
  std::fill(line + wholeFrom / 8, line + wholeTo / 8, black);
  if (wholeTo < to) invert(wholeTo, to);
}

}  // namespace

int64_t ExtractRuns(base::ByteSpan line, uint32_t width, bool whiteIsOne, Changes& changes) {
  changes.clear();
  if (line.size() < (size_t{width} + 7) / 8) return -1;
  // The pixel before the line counts as white, so a black first pixel gives a change at 0.
  uint64_t pixelBefore = whiteIsOne ? kFirstPixel : 0;
  for (LinePosition start = 0; start < width; start += kWordBits) {
    const uint64_t word = LoadBits(line, static_cast<size_t>(start / 8));
    // A set bit marks a pixel unlike the one before it; 00111000 with black as 1 and width 8 ends
    // as {2, 5, 8}.
    uint64_t edges = word ^ (word >> 1 | pixelBefore);
    pixelBefore = word << (kWordBits - 1);
    while (edges) {
      const int pixel = std::countl_zero(edges);
      // Padding bits after the width may differ too, but are no changes.
      if (start + pixel >= width) break;
      changes.push_back(start + pixel);
      edges ^= kFirstPixel >> pixel;
    }
  }
  changes.push_back(width);
  return static_cast<int64_t>(changes.size());
}

void FillRuns(std::span<uint8_t> line, const Changes& changes, uint32_t width, bool whiteIsOne) {
  const uint8_t white = whiteIsOne ? kAllPixels : 0;
  const auto black = static_cast<uint8_t>(~white);
  std::fill_n(line.begin(), width / 8 + (width % 8 != 0), white);
  // Inverting a pixel twice would turn it white again, so spans must not overlap.
  LinePosition painted = 0;  // corrupt data can step backwards
  for (size_t index = 0; index + 1 < changes.size(); index += 2) {
    const LinePosition from = std::max(changes[index], painted);
    const LinePosition to = std::min<LinePosition>(changes[index + 1], width);
    if (from >= to) continue;
    PaintSpan(line.data(), static_cast<size_t>(from), static_cast<size_t>(to), black);
    painted = to;
  }
}

}  // namespace xserver::codecs
