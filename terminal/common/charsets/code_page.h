// The system's code pages, as far as the character-set tables are derived from them.
#pragma once

#include <string_view>

namespace terminal {

// The character that one or two bytes stand for, or 0 when the page or the character is missing.
char16_t DecodeCodePage(unsigned codePage, std::string_view bytes);

}  // namespace terminal
