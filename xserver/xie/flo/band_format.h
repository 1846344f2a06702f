// How the data of one band is laid out, and the classes of data that move between elements.
#pragma once

#include <cstdint>

namespace xserver::xie {

enum class DataClass : uint8_t {
  None = 0,
  Bit = 1,
  Byte = 2,
  Pair = 3,
  Quad = 4,
  Unconstrained = 16,  // 32-bit IEEE floating point
  LUTData = 32,
  ROIData = 64,
  Stream = 128,  // an encoded byte stream
};

// Classes below this one hold image lines in the canonical layout.
inline constexpr uint8_t kFirstNonCanonicClass = 32;

struct BandFormat {
  DataClass dataClass = DataClass::None;
  uint8_t band = 0;
  uint8_t interleaved = 0;
  uint8_t depth = 0;
  uint32_t width = 0;  // for LUT data: the byte order of the entries
  uint32_t height = 0;
  uint32_t levels = 0;
  uint32_t stride = 0;  // bits from one pixel to the next
  uint32_t pitch = 0;   // bits from one line to the next

  bool Canonic() const { return static_cast<uint8_t>(dataClass) < kFirstNonCanonicClass; }
};

// Derives depth, class, stride and pitch of `bandCount` formats from their levels and widths. False
// when a band's levels cannot be held, or its lines would not fit in 32 bits of pitch.
bool CompleteBandFormats(BandFormat* formats, int bandCount);

// The bits needed for that many levels: 1 for levels 1 and 2, 32 for levels 0 (unconstrained data).
uint32_t DepthOfLevels(uint32_t levels);

// The class that holds constrained data of that many levels.
DataClass ClassOfLevels(uint32_t levels);

}  // namespace xserver::xie
