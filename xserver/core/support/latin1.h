// Lowering of ISO Latin-1 text, as the names of fonts and colours need it.
#pragma once

#include <string>
#include <string_view>

namespace xserver {

constexpr char LowerLatin1(char character) {
  constexpr unsigned char kMultiplicationSign = 0xD7;
  const auto code = static_cast<unsigned char>(character);
  const bool capital = (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != kMultiplicationSign);
  return capital ? static_cast<char>(code + ('a' - 'A')) : character;
}

inline std::string CopyISOLatin1Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& character : lowered) character = LowerLatin1(character);
  return lowered;
}

}  // namespace xserver
