#include "terminal/automation/object/argument_text.h"

#include <array>

namespace terminal::automation {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::array<std::int64_t, 3> kFieldMs = {kMsPerSecond, 60 * kMsPerSecond, 3600 * kMsPerSecond};
constexpr int kMostFieldDigits = 2;

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ParseTimeText(std::string_view text) {
  std::int64_t total = 0;
  size_t field = 0;  // 0 seconds, 1 minutes, 2 hours
  int digits = 0;
  int value = 0;
  int scale = 1;
  bool sawPoint = false;
  bool pastHours = false;  // a third ":" stands only where no digit comes before it
  // Read from the right, so that the last field is always seconds.
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    if (*c >= '0' && *c <= '9') {
      if (pastHours || ++digits > kMostFieldDigits) return std::nullopt;
      value += (*c - '0') * scale;
      scale *= 10;
    } else if (*c == '.') {
      if (sawPoint || field != 0 || digits == 0) return std::nullopt;
      sawPoint = true;
      // One digit is tenths, two are hundredths.
      total += digits == 1 ? value * 100 : value * 10;
      digits = value = 0;
      scale = 1;
    } else if (*c == ':') {
      if (pastHours) continue;
      if (field == kFieldMs.size() - 1) {
        pastHours = true;
        continue;
      }
      total += value * kFieldMs[field++];
      digits = value = 0;
      scale = 1;
    } else {
      return std::nullopt;
    }
  }
  return total + value * kFieldMs[field];
}

std::optional<std::string> DecodeEscapes(std::string_view text, bool (*leadByte)(unsigned char)) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (leadByte && leadByte(static_cast<unsigned char>(c))) {
      if (i + 1 == text.size()) return std::nullopt;
      out += c;
      out += text[++i];
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\'':
        out += '\'';
        break;
      case '0':
        out += '\0';
        break;
      case '\\':
        out += '\\';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        if (i + 3 >= text.size() || text[i + 1] != '0') return std::nullopt;
        const auto high = HexDigit(text[i + 2]);
        const auto low = HexDigit(text[i + 3]);
        if (!high || !low) return std::nullopt;
        out += static_cast<char>(*high * 16 + *low);
        i += 3;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace terminal::automation
