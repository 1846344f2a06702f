// The code words of ITU-T T.4 and T.6, and the tables that decode one of them in a single look-up.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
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

// The next code of a run of `colour`, which the run is lowered by: a terminating code for 0..63, which ends the
// run; for 64..2560 the make-up code of the run rounded down to 64; above that the code of 2560. Callers repeat
// until a terminating code. Nothing for a negative run.
struct RunCodePiece {
  FaxCode code;
  bool terminating;
};
inline std::optional<RunCodePiece> LookupRunCode(unsigned colour, int64_t& run) {
  if (run < 0) return std::nullopt;
  const RunCodes& codes = kRunCodes[colour];
  if (run < kMakeUpUnit) {
    const FaxCode code = codes[static_cast<size_t>(run)];
    run = 0;
    return RunCodePiece{code, true};
  }
  const auto units = static_cast<unsigned>(std::min<int64_t>(run, kLongestMakeUp)) / kMakeUpUnit;
  run -= int64_t{units} * kMakeUpUnit;
  return RunCodePiece{codes[kMakeUpBias + units], false};
}

// An entry of a run decode table describes the code that the index's bits begin with: its run, whether it is a
// make-up code, and its length. EOL has the run kEolRun; where no code matches, the run is kNoCode and the length 0.
struct RunCodeEntry {
  int16_t run;
  uint8_t makeUp;
  uint8_t length;
};
inline constexpr int16_t kEolRun = -2;
inline constexpr int16_t kNoCode = -1;
inline constexpr unsigned kWhiteLookupBits = 12;
inline constexpr unsigned kBlackLookupBits = 13;
inline constexpr unsigned LookupBits(unsigned colour) { return colour == kWhite ? kWhiteLookupBits : kBlackLookupBits; }
extern const std::array<RunCodeEntry, 1 << kWhiteLookupBits> WhiteRunDecodeTable;
extern const std::array<RunCodeEntry, 1 << kBlackLookupBits> BlackRunDecodeTable;

// The two-dimensional mode codes, by the next 8 bits of the data: each entry is the code's length
// × 256 + its mode. Mode 0 is anything else: the extension codes 0000001 and 00000001, and eight
// 0 bits (length 0).
enum TwoDimMode : uint8_t {
  kOtherMode = 0,
  kPassMode = 1,
  kHorizontalMode = 2,
  kFirstVerticalMode = 3,  // VL3, VL2, VL1, V0, VR1, VR2, VR3: a1 = b1 + mode - 6
  kLastVerticalMode = 9,
};
inline constexpr int kVerticalModeCentre = 6;
inline constexpr unsigned kModeLookupBits = 8;
using ModeDecodeTable = std::array<uint16_t, 1 << kModeLookupBits>;
extern const ModeDecodeTable TwoDimModeTable;
constexpr TwoDimMode ModeOf(uint16_t entry) { return static_cast<TwoDimMode>(entry & 0xFF); }
constexpr unsigned ModeCodeLength(uint16_t entry) { return entry >> 8; }

}  // namespace xserver::codecs
