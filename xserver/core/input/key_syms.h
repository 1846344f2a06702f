// The table of key symbols: one row of equal width for each key code.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "xserver/core/protocol/types.h"

namespace xserver {

constexpr int kKeyCodeCount = 256;
constexpr int kModifierCount = 8;

// The modifier bits of each key code.
using ModifierMap = std::array<uint8_t, kKeyCodeCount>;

// One bit for each key code or button, in the layout of the protocol's replies.
struct KeyBits {
  bool Test(uint8_t bit) const { return bytes[bit / 8] >> (bit % 8) & 1; }
  void Set(uint8_t bit, bool on = true) {
    const int mask = 1 << (bit % 8);
    bytes[bit / 8] = static_cast<uint8_t>(on ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
  }
  bool operator==(const KeyBits&) const = default;

  std::array<uint8_t, kKeyCodeCount / 8> bytes{};
};

struct KeySymsRec {
  int KeyCount() const { return maxKeyCode - minKeyCode + 1; }
  bool Contains(int keyCode) const { return keyCode >= minKeyCode && keyCode <= maxKeyCode; }

  // Empty for a key code outside the range.
  std::span<KeySym> Row(int keyCode) {
    if (!Contains(keyCode)) return {};
    return std::span{map}.subspan(static_cast<size_t>(keyCode - minKeyCode) * mapWidth, mapWidth);
  }
  std::span<const KeySym> Row(int keyCode) const { return const_cast<KeySymsRec*>(this)->Row(keyCode); }

  KeySym At(int keyCode, size_t column) const {
    const auto row = Row(keyCode);
    return column < row.size() ? row[column] : kNoSymbol;
  }

  // Lengthens every row with kNoSymbol.
  void Widen(size_t width) {
    std::vector<KeySym> widened(width * static_cast<size_t>(KeyCount()));
    for (int keyCode = minKeyCode; keyCode <= maxKeyCode; ++keyCode) {
      std::ranges::copy(Row(keyCode), &widened[static_cast<size_t>(keyCode - minKeyCode) * width]);
    }
    map = std::move(widened);
    mapWidth = width;
  }

  bool operator==(const KeySymsRec&) const = default;

  std::vector<KeySym> map;
  uint8_t minKeyCode = 0;
  uint8_t maxKeyCode = 0;
  size_t mapWidth = 0;
};

}  // namespace xserver
