#include "xserver/frontend/text/quoted_text.h"

#include <cctype>

namespace xserver {
namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';
constexpr int kLargestByte = 0xFF;
constexpr int kOctalDigits = 3;
constexpr int kHexDigits = 2;

struct NamedEscape {
  char letter;
  int value;
};

// Upper case; a letter is looked up in that case.
constexpr NamedEscape kNamedEscapes[] = {
    {'!', 6},  {'&', 7},  {'A', 7},  {'B', 8},  {'T', 9},  {'@', 10},
    {'N', 10}, {'V', 11}, {'F', 12}, {'R', 13}, {'^', 17}, {'E', 27},
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int upper = std::toupper(static_cast<unsigned char>(c));
  return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

Escape Octal(std::string_view text) {
  int value = 0;
  size_t index = 0;
  for (; index < text.size() && index < kOctalDigits; ++index) {
    const char c = text[index];
    if (c < '0' || c > '7') break;
    const int next = value * 8 + (c - '0');
    if (next > kLargestByte) break;
    value = next;
  }
  return {value, index - 1};
}

Escape Hex(std::string_view text) {
  int value = 0;
  size_t index = 1;
  for (; index < text.size() && index <= kHexDigits; ++index) {
    const int digit = HexValue(text[index]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  if (index == 1) return {kEscapeWithoutHexDigits, 0};
  return {value, index - 1};
}

}  // namespace

std::string StripQuotes(std::string_view text) {
  const size_t first = text.find_first_not_of(kQuote);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(kQuote) - first + 1));
}

Escape ParseEscape(std::string_view text) {
  if (text.empty()) return {kEscapeAtEnd, 0};
  const char first = text[0];
  if (first >= '1' && first <= '7') return Octal(text);
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(first)));
  if (upper == 'X') return Hex(text);
  for (const NamedEscape& named : kNamedEscapes)
    if (named.letter == upper) return {named.value, 0};
  return {static_cast<unsigned char>(first), 0};
}

std::optional<std::string> ScanQuotedString(std::string_view text, size_t length) {
  if (length < 1) return std::nullopt;
  std::string out;
  const size_t room = length - 1;
  const bool quoted = !text.empty() && text[0] == kQuote;
  bool inside = true;  // the opening quote is passed over
  for (size_t index = quoted ? 1 : 0; index < text.size() && out.size() < room; ++index) {
    const char c = text[index];
    if (quoted && c == kQuote) {
      inside = !inside;
      continue;
    }
    if (!inside) continue;
    if (c != kBackslash) {
      out += c;
      continue;
    }
    const Escape escape = ParseEscape(text.substr(index + 1));
    if (escape.value == kEscapeAtEnd) break;
    out += escape.value == kEscapeWithoutHexDigits ? 'X' : static_cast<char>(escape.value);
    index += escape.last + 1;
  }
  return out;
}

}  // namespace xserver
