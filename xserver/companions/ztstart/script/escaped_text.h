// Texts in which one character is special, such as the comma that separates the fields of a stored line: an escape
// character stands before each special character's replacement and is itself doubled.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ztstart {

struct EscapeRule {
  char escape;
  char special;
  char replacement;  // what follows the escape in place of the special character
};

// None when the result would not fit into size - 1 characters, as a C buffer of that size would hold it.
std::optional<std::string> EscapeText(std::string_view text, EscapeRule rule, size_t size);
// The escape and the replacement give the special character; the escape and any other character give that
// character. A lone escape at the end stays.
std::optional<std::string> UnescapeText(std::string_view text, EscapeRule rule, size_t size);

}  // namespace ztstart
