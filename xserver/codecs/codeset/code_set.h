// The Japanese text encodings that the clipboard and the input method meet, and conversion between
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xserver {

// The values are stored in the settings and in the clients' resources.
enum class CodeSet : uint16_t {
  Unset = 0,
  NotJapanese = 1,  // a result of guessing only
  Jis7 = 0x0049,
  NecJis = 0x1B4B,
  CompoundText = 0x2022,
  DecKanji = 0x2230,
  DecKanji1978 = 0x2431,
  DecKanji1983 = 0x2433,
  Jis1978 = 0x2440,
  Jis1983 = 0x2442,
  JisSupplementary = 0x2444,
  Jis1990 = 0x4042,
  ShiftJis = 0x81EF,
  EucJp = 0x8E80,
  EucOrShiftJis = 0x8FEF,  // a result of guessing only
};

constexpr bool IsDecKanji(CodeSet set) {
  return set == CodeSet::DecKanji || set == CodeSet::DecKanji1978 || set == CodeSet::DecKanji1983;
}

// The platform's code pages, which say what arithmetic cannot: which vendor characters are the
// same character. Each function answers 0 for "none".
struct JapaneseCodePages {
  char16_t (*fromShiftJis)(uint16_t code);
  uint16_t (*toShiftJis)(char16_t character);
  char16_t (*fromSupplementary)(uint16_t code);  // JIS X 0212, row and cell 0x21-0x7E
  uint16_t (*toSupplementary)(char16_t character);
};

// Converts the text up to its first NUL. Characters that `to` cannot carry are replaced or dropped.
std::string ConvertCodeSet(std::string_view text, CodeSet from, CodeSet to, const JapaneseCodePages& codePages);

// Guesses the encoding of `text`, leaning towards `configured` where the bytes leave a doubt.
// Nothing is guessed (Unset) when no code set is configured.
CodeSet GuessJapaneseCodeSet(std::string_view text, CodeSet configured);

// The number of characters in Shift-JIS text.
size_t CountDbcsChars(std::string_view text);

}  // namespace xserver
