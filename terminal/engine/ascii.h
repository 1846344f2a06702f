// The names of the C0 and C1 control characters.
#pragma once

#include <cstdint>

namespace terminal::ascii {

enum : uint8_t {
  kNul = 0x00,
  kEnq = 0x05,
  kAck = 0x06,
  kBel = 0x07,
  kBs = 0x08,
  kHt = 0x09,
  kLf = 0x0A,
  kVt = 0x0B,
  kFf = 0x0C,
  kCr = 0x0D,
  kSo = 0x0E,
  kSi = 0x0F,
  kXon = 0x11,
  kXoff = 0x13,
  kCan = 0x18,
  kSub = 0x1A,
  kEsc = 0x1B,
  kRs = 0x1E,
  kDel = 0x7F,
  kSs3 = 0x8F,
  kDcs = 0x90,
  kSos = 0x98,
  kCsi = 0x9B,
  kSt = 0x9C,
  kOsc = 0x9D,
  kPm = 0x9E,
  kApc = 0x9F,
};

inline constexpr uint8_t kHighBit = 0x80;
// A C1 control is also written as ESC and the character that lies this far below it.
inline constexpr uint8_t kC1Offset = 0x40;

constexpr bool IsC0(int byte) { return byte < ' '; }
constexpr bool IsC1(int byte) { return byte >= kHighBit && byte <= kApc; }

}  // namespace terminal::ascii
