#include <cstdint>

#include "base/text.h"
#include "hostsession/dialog/base/text_utils.h"

namespace q7dlg {

bool IsHexDigit(char c) { return base::IsDigit(c) || (c >= 'A' && c <= 'F'); }

bool IsNumberChar(char c, bool signsAllowed) {
  const char upper = base::ToUpper(c);
  return IsHexDigit(upper) || upper == 'X' || c == '\b' || (signsAllowed && c == '-');
}

int RadixOfText(std::string_view text) {
  text = base::TrimLeft(text, " ");
  if (text.size() >= 2 && text[0] == '0') return base::ToLower(text[1]) == 'x' ? 16 : 8;
  return 10;
}

// The value is a 32-bit one: a digit that carries it past 32 bits, or a signed value past the highest positive one, is
// an overflow that stores nothing (so the lowest signed value of a width is an overflow too). A value that fits in 32
// bits but not in a narrower width is stored whole, and still answered as an overflow.
ParseResult ParseNumber(int width, int radix, bool isSigned, std::string_view text, DWORD& result) {
  text = base::Trim(text, " \t");
  bool negative = false;
  if (isSigned && !text.empty() && text[0] == '-') {
    if (radix == 8 || radix == 16) return ParseResult::BadCharacter;
    negative = true;
    text.remove_prefix(1);
  }
  if (radix == 0) {
    if (!text.empty() && text[0] == '0') {
      if (negative) return ParseResult::BadCharacter;
      if (text.size() >= 2 && base::ToLower(text[1]) == 'x') {
        radix = 16;
        text.remove_prefix(2);
      } else {
        radix = 8;
        text.remove_prefix(1);
      }
    } else {
      radix = 10;
    }
  } else if (radix == 16 && text.size() >= 2 && text[0] == '0' && base::ToLower(text[1]) == 'x') {
    text.remove_prefix(2);
  } else if (radix == 8 && !text.empty() && text[0] == '0') {
    text.remove_prefix(1);
  }
  if (radix != 8 && radix != 10 && radix != 16) return ParseResult::BadCharacter;
  const uint64_t highest = isSigned ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  uint64_t value = 0;
  for (const char c : text) {
    const char lower = base::ToLower(c);
    const int digit = base::IsDigit(c) ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
    if (digit >= radix) return ParseResult::BadCharacter;
    value = value * uint64_t(radix) + uint64_t(digit);
    if (value > highest) return ParseResult::Overflow;
  }
  const uint64_t widthHighest = width == 8    ? (isSigned ? 0x7Fu : 0xFFu)
                                : width == 16 ? (isSigned ? 0x7FFFu : 0xFFFFu)
                                              : highest;
  result = DWORD(negative ? uint64_t(0) - value : value);
  return value > widthHighest ? ParseResult::Overflow : ParseResult::Ok;
}

}  // namespace q7dlg
