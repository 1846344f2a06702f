// Reads the segments of a JPEG stream from SOI to its first SOS.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

// Skips to the next marker and past it. The reader fails when there is none.
Marker NextMarker(base::ByteReader& in);

// The densities of a JFIF APP0 segment.
struct Density {
  uint8_t units = 0;
  uint16_t x = 0;
  uint16_t y = 0;
};

// Arithmetic-coding conditioning from DAC segments, by table index: 0..15 DC (its L in the low
// nibble, U in the high), 16..31 AC (Kx). Kept as read, since arithmetic-coded frames are refused.
inline constexpr unsigned kConditioningTables = 16;
inline constexpr uint8_t kDefaultDcConditioning = 0x10;  // L = 0, U = 1
inline constexpr uint8_t kDefaultAcConditioning = 5;
constexpr std::array<uint8_t, 2 * kConditioningTables> DefaultConditioning() {
  std::array<uint8_t, 2 * kConditioningTables> values{};
  for (unsigned index = 0; index < values.size(); ++index)
    values[index] = index < kConditioningTables ? kDefaultDcConditioning : kDefaultAcConditioning;
  return values;
}

struct Headers {
  Frame frame;
  std::vector<size_t> scanOrder;  // indexes of the frame's components
  uint16_t restartInterval = 0;
  std::array<uint8_t, 2 * kConditioningTables> conditioning = DefaultConditioning();
  Density density;
  bool started = false;
  bool complete = false;
};

// Reads one marker with its segment. False for one that cannot be accepted; the reader fails if it is cut short.
bool ReadHeaderSegment(base::ByteReader& in, Headers& headers);

}  // namespace xserver::codecs::jpeg
