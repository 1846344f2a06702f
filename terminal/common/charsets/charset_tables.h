// What the bytes of each single-byte character set mean, and byte tables between any two sets.
#pragma once

#include <array>
#include <cstdint>

#include "terminal/common/charsets/charset_code.h"

namespace terminal {

using UnicodeTable = std::array<char16_t, 256>;
using ByteTable = std::array<uint8_t, 256>;

// The whole 8-bit code: a supplemental set has ASCII in its lower half. 0 marks an empty position.
// For a double-byte set only the single-byte characters are listed.
const UnicodeTable& UnicodeTableOf(CharsetCode code);

// Maps each byte to the same character of the other set, or to a look-alike; a character that has
// neither keeps its byte.
ByteTable MakeByteTable(CharsetCode from, CharsetCode to);

// The byte of a character in a set, or of its ASCII look-alike; 0 when there is neither.
uint8_t EncodeCharacter(CharsetCode code, char16_t character);

// The picture that a PC shows for one of the bytes 0 to 31 or 127.
char16_t PcControlGlyph(uint8_t byte);

}  // namespace terminal
