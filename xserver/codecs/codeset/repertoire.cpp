/*
 * Moves single characters between the numberings that the kanji sets and vendors give them. Tables
 * cover the exchanged kanji and the line-drawing characters, arithmetic covers the user and IBM
 * rows, and the code page functions join places that share only a Unicode character. Codes with
 * kJisExtensionBit belong to the extension set, where user rows begin at 0xA1 and IBM rows at
 * 0xC0.
 */
#include "xserver/codecs/codeset/repertoire.h"

#include <utility>

#include "xserver/codecs/codeset/shift_jis.h"

namespace xserver::codeset {
namespace {

// No code stands in two pairs, which is what makes Exchange1978 its own inverse; a new pair must
// keep to that.
constexpr std::pair<uint16_t, uint16_t> kExchanged1983[] = {
    {0x3033, 0x724D}, {0x3229, 0x7274}, {0x3342, 0x695A}, {0x3349, 0x5978}, {0x3376, 0x635E}, {0x3443, 0x5E75},
    {0x3452, 0x6B5D}, {0x375B, 0x7074}, {0x395C, 0x6268}, {0x3C49, 0x6922}, {0x3F59, 0x7057}, {0x4128, 0x6C4D},
    {0x445B, 0x5464}, {0x4557, 0x626A}, {0x456E, 0x5B6D}, {0x4573, 0x5E39}, {0x4676, 0x6D6E}, {0x4768, 0x6A24},
    {0x4930, 0x5B58}, {0x4B79, 0x5056}, {0x4C79, 0x692E}, {0x4F36, 0x6446}, {0x3646, 0x7421}, {0x4B6A, 0x7422},
    {0x4D5A, 0x7423}, {0x6076, 0x7424},
};

// One line-drawing character as a DEC Special Graphics byte, a cell of JIS X 0208 row 8 and a vendor
// graphics byte.
struct BoxCharacter {
  uint8_t decSpecial;
  uint8_t jisCell;
  uint8_t vendor;
};
constexpr BoxCharacter kBoxCharacters[] = {
    {'q', 0x21, 0x95}, {'x', 0x22, 0x96}, {'l', 0x23, 0x98}, {'k', 0x24, 0x99}, {'j', 0x25, 0x9B}, {'m', 0x26, 0x9A},
    {'t', 0x27, 0x93}, {'w', 0x28, 0x91}, {'u', 0x29, 0x92}, {'v', 0x2A, 0x90}, {'n', 0x2B, 0x8F},
};
constexpr unsigned kBoxRow = 0x28;
constexpr uint8_t kDecSpecialBlank = '_';

constexpr unsigned kNecSymbolRow = 0x2D;
constexpr unsigned kFirstNecUserRow = 0x76;
constexpr unsigned kFirstNecIbmRow = 0x79;
constexpr unsigned kLastNecIbmRow = 0x7C;

// Rows of the extension set, its marking bit included.
constexpr unsigned kFirstUserRow = 0xA1;
constexpr unsigned kFirstShiftJisIbmRow = 0xB5;
constexpr unsigned kFirstIbmRow = 0xC0;
constexpr unsigned kIbmRowCount = 5;
// Shift-JIS arithmetic puts the IBM rows at 0xB5-0xB9 and the extension set keeps them at
// 0xC0-0xC4, so the distance is 0x0B00.
constexpr uint16_t kIbmRowDistance = RowCell(kFirstIbmRow - kFirstShiftJisIbmRow, 0);

constexpr bool InIbmRows(uint16_t code, unsigned firstRow) {
  return code >= RowCell(firstRow, 0) && code < RowCell(firstRow + kIbmRowCount, 0);
}

}  // namespace

uint16_t Exchange1978(uint16_t code) {
  for (const auto& [first, second] : kExchanged1983) {
    if (code == first) return second;
    if (code == second) return first;
  }
  return code;
}

uint16_t FromDecKanji(uint16_t code) {
  for (const BoxCharacter& box : kBoxCharacters) {
    // 0x2871, which is 'q' in row 0x28, becomes 0x2821, the horizontal line.
    if (code == RowCell(kBoxRow, box.decSpecial)) return RowCell(kBoxRow, box.jisCell);
  }
  return Exchange1978(code);
}

uint16_t ToDecKanji(uint16_t code) {
  for (const BoxCharacter& box : kBoxCharacters) {
    if (code == RowCell(kBoxRow, box.jisCell)) return RowCell(kBoxRow, box.decSpecial);
  }
  return Exchange1978(code);
}

Character FromNecKanji(uint16_t code, const JapaneseCodePages& codePages) {
  const unsigned row = code >> 8;
  if (InRange(row, kFirstNecUserRow, kFirstNecIbmRow - 1)) {
    // Rows 0x76-0x78 move to the start of the user rows: 0x7621 becomes 0xA121.
    return {RowCell(row - kFirstNecUserRow + kFirstUserRow, code & 0xFF), CharacterSet::Extension};
  }
  if (row == kNecSymbolRow || InRange(row, kFirstNecIbmRow, kLastNecIbmRow)) {
    // The code page holds these twice, and converts back to the standard or the IBM place.
    const char16_t character = codePages.fromShiftJis(static_cast<uint16_t>(JisToSjis(code)));
    // The code page is asked about 0x7921 as 0xED40. If either lookup answers 0, the code falls
    // through and is treated as an ordinary kanji.
    const uint16_t preferred = character ? codePages.toShiftJis(character) : 0;
    if (preferred) return FromWindowsShiftJis(preferred);
  }
  return {Exchange1978(code), CharacterSet::Kanji1983};
}

Character FromWindowsShiftJis(uint16_t code) {
  auto jis = static_cast<uint16_t>(SjisToJis(code));
  // 0xFA40 gives 0xB521 and moves on to 0xC021; 0xF040 gives 0xA121, a user row, and stays there.
  if (InIbmRows(jis, kFirstShiftJisIbmRow)) jis += kIbmRowDistance;
  return {jis, jis & kJisExtensionBit ? CharacterSet::Extension : CharacterSet::Kanji1983};
}

uint16_t ToWindowsShiftJis(uint16_t code) {
  // The move has to be undone before the arithmetic: 0xC021 goes back to 0xB521, which gives
  // 0xFA40.
  if (InIbmRows(code, kFirstIbmRow)) code -= kIbmRowDistance;
  return static_cast<uint16_t>(JisToSjis(code));
}

std::optional<uint16_t> ExtensionToSupplementary(uint16_t code, const JapaneseCodePages& codePages) {
  // Only the IBM rows are looked up; a user row such as 0xA1 has no counterpart here.
  if (!InIbmRows(code, kFirstIbmRow)) return std::nullopt;
  const char16_t character = codePages.fromShiftJis(ToWindowsShiftJis(code));
  const uint16_t supplementary = character ? codePages.toSupplementary(character) : 0;
  if (!supplementary) return std::nullopt;
  return supplementary;
}

std::optional<uint16_t> SupplementaryToExtension(uint16_t code, const JapaneseCodePages& codePages) {
  const char16_t character = codePages.fromSupplementary(code);
  const uint16_t shiftJis = character ? codePages.toShiftJis(character) : 0;
  if (!shiftJis) return std::nullopt;
  const Character found = FromWindowsShiftJis(shiftJis);
  // Callers label the result Extension, so a character that the code page places among the
  // standard rows is refused.
  if (found.set != CharacterSet::Extension) return std::nullopt;
  return found.code;
}

uint8_t VendorGraphicsToDecSpecial(uint8_t byte) {
  for (const BoxCharacter& box : kBoxCharacters) {
    if (byte == box.vendor) return box.decSpecial;
  }
  // A byte outside the table becomes '_', the blank of DEC Special Graphics.
  return kDecSpecialBlank;
}

}  // namespace xserver::codeset
