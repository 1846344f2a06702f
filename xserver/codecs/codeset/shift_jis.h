// The arithmetic between JIS row/cell codes and Shift-JIS.
#pragma once

#include <cstdint>

namespace xserver {

// Marks a row/cell code of the extension set, which holds what JIS X 0208 lacks and lies behind the
// Shift-JIS lead bytes 0xF0-0xFC.
constexpr uint16_t kJisExtensionBit = 0x8000;

namespace shift_jis {
constexpr unsigned kFirstRow = 0x21;
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLowLead = 0x9F;
constexpr unsigned kLeadGap = 0x40;  // the katakana bytes between the two ranges of lead bytes
constexpr unsigned kFirstExtensionLead = 0xF0;
constexpr unsigned kOddRowTrailOffset = 0x1F;
constexpr unsigned kEvenRowTrailOffset = 0x7E;
constexpr unsigned kSkippedTrail = 0x7F;
constexpr unsigned kFirstEvenRowTrail = 0x9F;
constexpr uint32_t kPassedBits = 0xFFFF0000;
}  // namespace shift_jis

// Both functions convert the low 16 bits and pass the others through.
constexpr uint32_t JisToSjis(uint32_t value) {
  using namespace shift_jis;
  const unsigned row = (value >> 8) & 0x7F;
  const unsigned cell = value & 0xFF;
  const bool extension = value & kJisExtensionBit;
  unsigned lead = (row + 1) / 2 - (kFirstRow + 1) / 2 + (extension ? kFirstExtensionLead : kFirstLead);
  if (!extension && lead > kLastLowLead) lead += kLeadGap;
  const bool oddRow = row % 2 != 0;
  unsigned trail = cell + (oddRow ? kOddRowTrailOffset : kEvenRowTrailOffset);
  if (oddRow && trail >= kSkippedTrail) ++trail;
  return (value & kPassedBits) | (lead & 0xFF) << 8 | (trail & 0xFF);
}

constexpr uint32_t SjisToJis(uint32_t value) {
  using namespace shift_jis;
  const unsigned lead = (value >> 8) & 0xFF;
  const unsigned trail = value & 0xFF;
  const bool extension = lead >= kFirstExtensionLead;
  const unsigned rowPair = extension             ? lead - kFirstExtensionLead
                           : lead > kLastLowLead ? lead - kLeadGap - kFirstLead
                                                 : lead - kFirstLead;
  const bool evenRow = trail >= kFirstEvenRowTrail;
  const unsigned row = kFirstRow + 2 * rowPair + (evenRow ? 1 : 0);
  const unsigned cell =
      evenRow ? trail - kEvenRowTrailOffset : trail - kOddRowTrailOffset - (trail > kSkippedTrail ? 1 : 0);
  return (value & kPassedBits) | (extension ? kJisExtensionBit : 0) | (row & 0x7F) << 8 | (cell & 0xFF);
}

}  // namespace xserver
