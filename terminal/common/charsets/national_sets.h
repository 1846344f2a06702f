// The twelve 7-bit national replacement character sets, numbered 1 to 12 as the
// NationalReplacementSet setting numbers them; 0 is plain ASCII.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/common/charsets/charset_code.h"

namespace terminal {

struct NationalTables {
  explicit NationalTables(int nationalSet = 0);

  // The 7-bit code of a Windows character; 0 when the character is not translated.
  std::array<uint8_t, 256> outgoing{};
  // The Windows character that a 7-bit code shows.
  std::array<uint8_t, 128> incoming{};
};

CharsetCode NationalSetCode(int nationalSet);

// The number of the national set with this code, or 0.
int NationalSetOfCode(CharsetCode code);

}  // namespace terminal
