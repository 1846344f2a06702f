#include "xserver/fonts/names/font_name.h"

#include <climits>
#include <cstdlib>

namespace xserver {
namespace {

constexpr unsigned char kCapitalAGrave = 0xC0;
constexpr unsigned char kMultiplicationSign = 0xD7;
constexpr unsigned char kCapitalThorn = 0xDE;

bool IsLatin1Capital(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= kCapitalAGrave && c <= kCapitalThorn && c != kMultiplicationSign);
}

}  // namespace

std::string LowerFontName(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (IsLatin1Capital(static_cast<unsigned char>(c))) c = static_cast<char>(c + ('a' - 'A'));
  }
  return lowered;
}

int LeadingNumber(std::string_view text) {
  const long long value = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace xserver
