/*
 * Cuts, cleans, escapes and formats short texts, and reads the local clock for dates and times.
 * The functions keep no state between calls; those that need the time share one helper, and the
 * others work from their arguments alone.
 */
#include "terminal/common/text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "base/text.h"

namespace terminal {
namespace {

constexpr char kDelete = 0x7F;

struct LocalTime {
  std::tm fields;
  int milliseconds;
};

// The fields and the milliseconds come from one reading of the clock, so they belong to the same
// moment. The result of localtime is copied at once because it points to storage that a later call
// overwrites.
LocalTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t time = system_clock::to_time_t(now);
  return {*std::localtime(&time), static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000)};
}

}  // namespace

// The result is a view into the caller's text and lives no longer than that text. If the character
// does not occur, the whole text comes back.
std::string_view TruncateAtChar(std::string_view text, char character, LeadBytePredicate leadByte) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == character) return text.substr(0, i);
    // Skips the trail byte, which may have the same value as the character sought. After a lead
    // byte at the very end the index passes the size and the loop stops.
    if (leadByte && leadByte(static_cast<unsigned char>(text[i]))) ++i;
  }
  return text;
}

std::string FlattenLineBreaks(std::string_view text) {
  std::string result(text);
  std::erase(result, '\r');
  std::ranges::replace(result, '\n', ' ');
  return result;
}

std::string StripAmpersands(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the ampersand and keeps what follows, so "&File" gives "File", "a&&b" gives
    // "a&b", and a single one at the end is dropped.
    if (text[i] == '&' && ++i == text.size()) break;
    result += text[i];
  }
  return result;
}

// Stops at the first character that is not a digit, so "12a" gives 12, and "" or "-" gives 0. The
// sum is unsigned because too many digits then wrap around instead of overflowing a signed number.
int ParseSignedDecimal(std::string_view text) {
  const bool negative = text.starts_with('-');
  std::uint32_t value = 0;
  for (const char c : text.substr(negative ? 1 : 0)) {
    if (!base::IsDigit(c)) break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<int>(negative ? 0 - value : value);
}

std::string FormatElapsed(int seconds) {
  const int hours = seconds / 3600;
  const std::string rest = base::Format("%02d:%02d", seconds / 60 % 60, seconds % 60);
  return hours > 0 ? std::to_string(hours) + ':' + rest : rest;
}

int MillisecondsOfDay() {
  const auto [time, milliseconds] = Now();
  return ((time.tm_hour * 60 + time.tm_min) * 60 + time.tm_sec) * 1000 + milliseconds;
}

std::string FormatDate() {
  const std::tm time = Now().fields;
  return base::Format("%02d-%02d-%04d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
}

std::string FormatTime() {
  const auto [time, milliseconds] = Now();
  // Dividing by 10 gives hundredths, cut and not rounded: 987 becomes 98, so the field never needs
  // a third digit.
  return base::Format("%02d:%02d:%02d.%02d", time.tm_hour, time.tm_min, time.tm_sec, milliseconds / 10);
}

std::string EscapeControlChars(std::string_view bytes, char escapeCharacter) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Unsigned, so that bytes from 0x80 up compare as large codes and not as negative ones below
    // the space.
    const auto code = static_cast<unsigned char>(c);
    if (code < ' ') {
      text += {'^', static_cast<char>(c + '@')};
    } else if (code > '~') {
      text += base::Format("^(%d)", code);
    } else if (c == '"' || (c == '$' && i + 1 < bytes.size() && base::IsDigit(bytes[i + 1]))) {
      text.append(2, c);
    } else if (c == escapeCharacter || c == '^') {
      // A literal caret is escaped too, or it would look like the start of a control character
      // such as ^M.
      text += {escapeCharacter, c};
    } else {
      text += c;
    }
  }
  return text;
}

std::string EscapeCharC(char character, bool doubleByte) {
  // The two strings run in parallel: the character at a position in the first is written as a
  // backslash and the letter at that position in the second.
  constexpr std::string_view kNamed = "\\\"\b\t\n\f\r";
  constexpr std::string_view kNames = "\\\"btnfr";
  const auto code = static_cast<unsigned char>(character);
  const bool control = code < ' ' || character == kDelete;
  if (doubleByte && (control || character == '"')) return base::Format("\\x0%02X", code);
  if (const std::size_t at = kNamed.find(character); at != kNamed.npos) return {'\\', kNames[at]};
  // Octal is padded to three digits, the most that such an escape can take, so a digit that
  // follows is not drawn into it.
  return control ? base::Format("\\%03o", code) : std::string(1, character);
}

std::string AbbreviatePath(std::string_view path) {
  if (std::ranges::count(path, '\\') <= 3) return std::string(path);
  // Leading backslashes are skipped, so \\server\share\a\b.txt keeps its server and becomes
  // \\server\...\b.txt.
  const std::size_t firstEnd = path.find('\\', path.find_first_not_of('\\'));
  if (firstEnd == path.npos) return std::string(path);
  return std::string(path.substr(0, firstEnd)) + "\\..." + std::string(path.substr(path.rfind('\\')));
}

}  // namespace terminal
