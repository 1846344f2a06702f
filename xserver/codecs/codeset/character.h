// What travels from the code-set decoder to the encoder, and the ISO 2022 state that both keep.
#pragma once

#include <array>
#include <cstdint>

#include "xserver/codecs/codeset/code_set.h"

namespace xserver::codeset {

namespace control {
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kShiftOut = 0x0E;
constexpr uint8_t kShiftIn = 0x0F;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstC1 = 0x80;
constexpr uint8_t kSingleShift2 = 0x8E;
constexpr uint8_t kSingleShift3 = 0x8F;
constexpr uint8_t kDeviceControlString = 0x90;
constexpr uint8_t kControlSequence = 0x9B;
constexpr uint8_t kStringTerminator = 0x9C;
constexpr uint8_t kLastC1 = 0x9F;
constexpr uint8_t kC1Offset = 0x40;  // a C1 control is ESC and the control less this
}  // namespace control

constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kLowBits = 0x7F;

constexpr bool InRange(int value, int first, int last) { return value >= first && value <= last; }
constexpr bool IsShiftJisTrail(int byte) { return InRange(byte, 0x40, 0xFC) && byte != 0x7F; }
constexpr uint16_t RowCell(unsigned row, unsigned cell) { return static_cast<uint16_t>(row << 8 | cell); }

enum class CharacterSet {
  Nothing,
  Control,
  Verbatim,  // a byte inside a control sequence or string
  Roman,     // ASCII and JIS Roman, which are treated alike
  Katakana,
  DecSpecial,
  DecSupplemental,
  VendorGraphics,  // the single bytes of Shift-JIS and NEC text outside the JIS ranges
  Latin1,
  Kanji1978,
  Kanji1983,
  Kanji1990,
  DecKanji,
  DecKanji1978,
  DecKanji1983,
  Supplementary,  // JIS X 0212
  Extension,
};

// The editions of the common kanji, whose characters all travel as JIS X 0208 codes.
constexpr bool IsKanji(CharacterSet set) { return set >= CharacterSet::Kanji1978 && set <= CharacterSet::DecKanji1983; }
constexpr bool IsTwoByte(CharacterSet set) { return set >= CharacterSet::Kanji1978; }

struct Character {
  uint16_t code;  // a byte, or row and cell
  CharacterSet set;
};

enum GraphicSet { G0, G1, G2, G3 };

struct Iso2022State {
  std::array<CharacterSet, 4> designated{};
  GraphicSet left = G0;
  GraphicSet right = G0;
};

// The state in which text of a code set begins.
constexpr Iso2022State InitialState(CodeSet set) {
  using enum CharacterSet;
  switch (set) {
    case CodeSet::Jis7:
      return {{Roman, Katakana, Katakana, DecSpecial}, G0, G2};
    case CodeSet::CompoundText:
      return {{Roman, Latin1, Nothing, Nothing}, G0, G1};
    case CodeSet::DecKanji:
      return {{Roman, DecSpecial, Katakana, DecKanji}, G0, G3};
    case CodeSet::DecKanji1978:
      return {{Roman, DecSpecial, Katakana, DecKanji1978}, G0, G3};
    case CodeSet::DecKanji1983:
      return {{Roman, DecSpecial, Katakana, DecKanji1983}, G0, G3};
    case CodeSet::Jis1978:
      return {{Roman, Kanji1978, Katakana, Extension}, G0, G1};
    case CodeSet::Jis1983:
      return {{Roman, Kanji1983, Katakana, Extension}, G0, G1};
    default:
      return {{Roman, Kanji1990, Katakana, Supplementary}, G0, G1};
  }
}

}  // namespace xserver::codeset
