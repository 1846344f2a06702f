// The test that Shell makes of a program file named ".EXE" before it starts it: a DOS header whose new-header part
// is neither of the two kinds that Windows runs marks a program of another system.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace terminal::automation {

// The part of the file's first bytes that the test reads.
inline constexpr std::size_t kDosHeaderBytes = 64;

struct DosHeader {
  std::uint16_t relocationOffset;
  bool reservedZero;  // the four words from byte 28 on
  std::uint32_t newHeaderOffset;
};

// Nothing when the bytes do not begin with the signature "MZ". A file with the signature that is too short for the
// other fields gives a header that passes the test.
std::optional<DosHeader> ReadDosHeader(base::ByteSpan head);

// `newSignature` holds the four bytes at the new-header offset, when the file has them.
bool IsForeignProgram(const DosHeader& header, std::uint64_t fileSize, std::optional<std::uint32_t> newSignature);

}  // namespace terminal::automation
