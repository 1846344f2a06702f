// Two-byte characters: conversion between the host's code set and the local code page, and the
// shift sequences that announce them. The Chinese and Korean host sets equal their local code pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal/common/charsets/charset_code.h"

namespace terminal {

struct BytePair {
  uint8_t lead = 0;
  uint8_t trail = 0;
  bool operator==(const BytePair&) const = default;
};

// Whether the byte starts a two-byte character of a local code page or of an unshifted host set.
bool IsLeadByte(CharsetCode code, uint8_t byte);

std::optional<BytePair> HostPairToLocal(CharsetCode host, BytePair pair);

// With a JIS host set, a user-defined character comes back with the top bit of its lead byte set:
// it belongs to the supplementary set.
std::optional<BytePair> LocalPairToHost(CharsetCode host, BytePair pair);

// What must precede the characters of each kind on their way to the host.
struct ShiftSequences {
  std::string_view singleByte;
  std::string_view katakana;
  std::string_view twoByte;
  std::string_view supplementary;
};

ShiftSequences DbcsShiftSequences(CharsetCode host);

}  // namespace terminal
