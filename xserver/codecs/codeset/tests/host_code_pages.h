// The C library's converters, as code pages and as an independent judge.
#pragma once

#include <iconv.h>

#include <map>
#include <memory>
#include <string>

#include "xserver/codecs/codeset/code_set.h"

namespace testing {

// Empty when the text cannot be converted.
inline std::string Iconv(std::string text, const std::string& from, const std::string& to) {
  // Converters stay open between calls, one for each pair of names, and are closed when the map is
  // destroyed at exit.
  static std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> converters;
  std::shared_ptr<void>& opened = converters[{from, to}];
  // iconv_open takes the target first, the reverse of this function's order.
  if (!opened) opened.reset(iconv_open(to.c_str(), from.c_str()), iconv_close);
  const iconv_t converter = opened.get();
  // The converter is reused, and a call that failed midway may have left it in a shifted state.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string result(4 * text.size() + 8, '\0');
  char* in = text.data();
  char* out = result.data();
  size_t inLeft = text.size();
  size_t outLeft = result.size();
  // A positive result counts characters that were replaced irreversibly; those are refused like
  // errors.
  if (iconv(converter, &in, &inLeft, &out, &outLeft) != 0) return {};
  // Writes the sequence back to the initial state, such as the closing escape of ISO-2022-JP.
  iconv(converter, nullptr, nullptr, &out, &outLeft);
  return result.substr(0, result.size() - outLeft);
}

inline std::string TwoBytes(unsigned code) { return {static_cast<char>(code >> 8), static_cast<char>(code)}; }

// Anything but two bytes, a failed conversion included, gives 0.
inline uint16_t CodeOf(std::string_view bytes) {
  return bytes.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]))
                           : 0;
}

inline constexpr xserver::JapaneseCodePages kHostCodePages{
    .fromShiftJis = [](uint16_t code) -> char16_t { return CodeOf(Iconv(TwoBytes(code), "CP932", "UTF-16BE")); },
    .toShiftJis = [](char16_t character) { return CodeOf(Iconv(TwoBytes(character), "UTF-16BE", "CP932")); },
    .fromSupplementary = [](uint16_t code) -> char16_t {
      // In EUC-JP, 0x8F introduces a supplementary kanji: 0x5463 is sent as 8F D4 E3.
      return CodeOf(Iconv("\x8F" + TwoBytes(code | 0x8080), "EUC-JP", "UTF-16BE"));
    },
    .toSupplementary = [](char16_t character) -> uint16_t {
      const std::string euc = Iconv(TwoBytes(character), "UTF-16BE", "EUC-JP");
      // The reverse: D4 E3 becomes 0x5463, and a character without the 0x8F prefix gives 0.
      return euc.starts_with('\x8F') ? CodeOf(euc.substr(1)) & 0x7F7F : 0;
    },
};

}  // namespace testing
