// The one- and two-byte codes of the compact drawing requests. Two-byte forms carry their most significant byte first.
#pragma once

#include <cstdint>

#include "base/byte_reader.h"

namespace xserver::lbx {

// Point coordinates and position changes: -112..127 in one byte, or 0x80-0x8F and a second byte.
inline int16_t ReadSigned(base::ByteReader& in) {
  const uint8_t first = in.U8();
  if ((first & 0xF0) != 0x80) return static_cast<int8_t>(first);
  const int value = (first & 0x0F) << 8 | in.U8();
  return static_cast<int16_t>((first & 0x08) == 0 ? value + 128 : value - 4208);
}

// Widths and heights: 0..239 in one byte, or 0xF0-0xFF and a second byte.
inline uint16_t ReadUnsigned(base::ByteReader& in) {
  const uint8_t first = in.U8();
  if (first < 0xF0) return first;
  return static_cast<uint16_t>(((first & 0x0F) << 8 | in.U8()) + 240);
}

// Positions: as widths, but the upper part of the two-byte form stands for -512..-1.
inline int16_t ReadPosition(base::ByteReader& in) {
  const uint8_t first = in.U8();
  if (first < 0xF0) return first;
  const int value = (first & 0x0F) << 8 | in.U8();
  return static_cast<int16_t>(value < 3584 ? value + 240 : value - 4096);
}

// Angles in 1/64 degree: one byte for multiples of 5 degrees up to 95 and of 15 degrees beyond, else two.
inline int16_t ReadAngle(base::ByteReader& in) {
  const int first = static_cast<int8_t>(in.U8());
  if (first >= 90 && first <= 109) return static_cast<int16_t>((first - 90) * 320);
  if (first >= 110) return static_cast<int16_t>((first - 103) * 960);
  if (first >= -110 && first <= -91) return static_cast<int16_t>((first + 90) * 320);
  if (first <= -111) return static_cast<int16_t>((first + 104) * 960);
  return static_cast<int16_t>(static_cast<uint16_t>(first) << 8 | in.U8());
}

}  // namespace xserver::lbx
