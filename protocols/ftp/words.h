// Small scanners for the ASCII texts of replies and listings.
#pragma once

#include <algorithm>

#include "base/text.h"

namespace ftp {

inline constexpr std::string_view kBlanks = " \t";
inline constexpr std::string_view kLineEnd = "\r\n";

inline std::vector<std::string_view> SplitLines(std::string_view text) { return base::SplitWords(text, kLineEnd); }

// The text from the start of one word to the end of a later one of the same line.
inline std::string_view Spanning(std::string_view first, std::string_view last) {
  return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

}  // namespace ftp
