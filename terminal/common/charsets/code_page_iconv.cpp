/*
 * Decodes one character of a system code page through iconv. A converter is opened on the first
 * use of its page and kept; a failed open is remembered as null, so an unknown page costs one
 * attempt and then yields 0.
 */
#include <iconv.h>

#include <map>
#include <memory>
#include <string>

#include "terminal/common/charsets/code_page.h"

namespace terminal {
namespace {

using Converter = std::unique_ptr<void, decltype(&iconv_close)>;

std::string CodePageName(unsigned codePage) {
  constexpr unsigned kIso8859Base = 28590;
  // 28592 becomes ISO-8859-2, while 737 becomes CP737.
  return codePage > kIso8859Base ? "ISO-8859-" + std::to_string(codePage - kIso8859Base)
                                 : "CP" + std::to_string(codePage);
}

iconv_t ConverterFrom(unsigned codePage) {
  static std::map<unsigned, Converter> converters;
  if (!converters.contains(codePage)) {
    // The LE form writes no byte order mark, which would take up the only output unit.
    const iconv_t opened = iconv_open("UTF-16LE", CodePageName(codePage).c_str());
    const bool failed = opened == reinterpret_cast<iconv_t>(-1);
    converters.emplace(codePage, Converter{failed ? nullptr : opened, iconv_close});
  }
  return converters.at(codePage).get();
}

}  // namespace

char16_t DecodeCodePage(unsigned codePage, std::string_view bytes) {
  const iconv_t converter = ConverterFrom(codePage);
  if (!converter) return 0;
  std::string input{bytes};
  char16_t character = 0;
  char* in = input.data();
  char* out = reinterpret_cast<char*>(&character);
  size_t inLeft = input.size();
  size_t outLeft = sizeof character;
  iconv(converter, &in, &inLeft, &out, &outLeft);
  // This call also returns the cached converter to its initial state for the next character.
  iconv(converter, nullptr, nullptr, &out, &outLeft);  // some pages hold a letter back for its accent
  return character;
}

}  // namespace terminal
