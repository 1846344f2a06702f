// Texts of menus and settings that may be quoted and hold backslash escapes, such as the language toggle keys.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xserver {

inline constexpr int kEscapeAtEnd = -1;
inline constexpr int kEscapeWithoutHexDigits = -2;

struct Escape {
  int value;    // the character, or kEscapeAtEnd, or kEscapeWithoutHexDigits
  size_t last;  // index of the escape's last character in the text after the backslash
};

// Without every double quote that leads or ends it.
std::string StripQuotes(std::string_view text);

// The escape whose text follows a backslash.
Escape ParseEscape(std::string_view afterBackslash);

// At most length - 1 characters of the decoded text, as a C buffer of that length would hold them; none when the
// length is below 1. A text that opens with a double quote is a sequence of quoted parts, joined; whatever stands
// between a closing quote and the next opening one is left out.
std::optional<std::string> ScanQuotedString(std::string_view text, size_t length);

}  // namespace xserver
