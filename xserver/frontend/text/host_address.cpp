#include "xserver/frontend/text/host_address.h"

#include <array>

namespace xserver {
namespace {

constexpr size_t kParts = 4;
constexpr size_t kLongestPart = 3;
constexpr int kLargestPart = 255;
constexpr int kSmallestFirstPart = 1;
constexpr char kBlanks[] = " \t\n";

void TrimBlanks(std::string& text) {
  text.erase(0, text.find_first_not_of(kBlanks));
  text.erase(text.find_last_not_of(kBlanks) + 1);
}

}  // namespace

std::optional<Message> CheckHostAddressText(std::string& text) {
  TrimBlanks(text);
  if (text.empty()) return Message::HostAddressBadlyFormed;
  std::array<int, kParts> parts{};
  size_t part = 0;
  size_t digits = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > kLongestPart) return Message::HostAddressBadlyFormed;
      parts[part] = parts[part] * 10 + (c - '0');
    } else if (c == '.') {
      if (digits == 0 || part == kParts - 1) return Message::HostAddressBadlyFormed;
      ++part;
      digits = 0;
    } else {
      return Message::HostAddressBadlyFormed;
    }
  }
  if (part < kParts - 1) return Message::HostAddressBadlyFormed;
  if (parts[0] < kSmallestFirstPart) return Message::HostAddressOutOfRange;
  for (const int value : parts)
    if (value > kLargestPart) return Message::HostAddressOutOfRange;
  return std::nullopt;
}

}  // namespace xserver
