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

// Computed in 64 bits, so that every overflow of the width is seen, and the lowest signed value of each width fits.
// A refused text stores nothing, so the result keeps what the caller put there.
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
  const int bits = width == 8 || width == 16 ? width : 32;
  const uint64_t limit = isSigned ? (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1) : (uint64_t(1) << bits) - 1;
  uint64_t value = 0;
  bool overflow = false;
  for (const char c : text) {
    const char lower = base::ToLower(c);
    int digit = base::IsDigit(c) ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 99;
    if (digit >= radix) return ParseResult::BadCharacter;
    if (!overflow) {
      value = value * uint64_t(radix) + uint64_t(digit);
      if (value > limit) overflow = true;
    }
  }
  const uint64_t stored = negative ? uint64_t(0) - value : value;
  result = DWORD(stored);
  return overflow ? ParseResult::Overflow : ParseResult::Ok;
}

}  // namespace q7dlg
