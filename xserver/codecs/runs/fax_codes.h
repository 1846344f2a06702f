// The code words of ITU-T T.4 and T.6, and the tables that decode one of them in a single look-up.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace xserver::codecs {

// Colours index the tables, and are the parity of a run's number within its line.
inline constexpr unsigned kWhite = 0;
inline constexpr unsigned kBlack = 1;

struct FaxCode {
  constexpr FaxCode() = default;
  constexpr FaxCode(const char* digits) {
    for (; digits[length]; ++length) bits = static_cast<uint16_t>(bits << 1 | (digits[length] == '1'));
  }

  uint16_t bits = 0;
  uint8_t length = 0;
};

inline constexpr FaxCode kEolCode = "000000000001";
inline constexpr FaxCode kPassCode = "0001";
inline constexpr FaxCode kHorizontalCode = "001";
inline constexpr int kMaxVerticalOffset = 3;
inline constexpr FaxCode kVerticalModeCodes[] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
// The extension of T.6 that switches a two-dimensional line to uncompressed pixels, and the longest of its code words.
inline constexpr FaxCode kUncompressedModeCode = "0000001111";
inline constexpr unsigned kLongestUncompressedCode = 12;

// A terminating code is found at its run, a make-up code at kMakeUpBias + run / kMakeUpUnit.
inline constexpr unsigned kMakeUpUnit = 64;
inline constexpr unsigned kMakeUpBias = kMakeUpUnit - 1;
inline constexpr unsigned kLongestMakeUp = 2560;
using RunCodes = std::array<FaxCode, kMakeUpUnit + kLongestMakeUp / kMakeUpUnit>;
extern const std::array<RunCodes, 2> kRunCodes;

enum class RunKind : uint8_t { Invalid, Terminating, MakeUp, Eol };
struct RunEntry {
  uint16_t run;
  RunKind kind;
  uint8_t length;
};
inline constexpr unsigned kRunLookupBits = 13;
using RunDecodeTable = std::array<RunEntry, 1 << kRunLookupBits>;
extern const std::array<RunDecodeTable, 2> kRunDecodeTables;

enum class FaxMode : uint8_t { Other, Pass, Horizontal, Vertical };
struct ModeEntry {
  FaxMode mode;
  int8_t offset;  // of a vertical mode: a1 - b1
  uint8_t length;
};
inline constexpr unsigned kModeLookupBits = 8;
using ModeDecodeTable = std::array<ModeEntry, 1 << kModeLookupBits>;
extern const ModeDecodeTable kModeDecodeTable;

}  // namespace xserver::codecs
