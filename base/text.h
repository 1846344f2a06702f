// Small operations on single-byte text. Case means ASCII case, whatever the locale.
#pragma once

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr std::string_view kWhiteSpace = " \t\r\n";

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsLetter(char c) { return ToLower(c) != ToUpper(c); }
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Less than, equal to or greater than zero, as for strcmp.
int CompareIgnoringCase(std::string_view a, std::string_view b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

// Orders a map or set of names.
struct LessIgnoringCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoringCase(a, b) < 0; }
};

std::string_view TrimLeft(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view TrimRight(std::string_view text, std::string_view characters = kWhiteSpace);
std::string_view Trim(std::string_view text, std::string_view characters = kWhiteSpace);

// Every field between separators, empty ones too.
std::vector<std::string_view> Split(std::string_view text, char separator);
// The runs of other characters between separators.
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators = kWhiteSpace);
std::string Join(std::span<const std::string> fields, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Fills a caller's buffer with as much of the text as fits before a NUL. Returns the characters copied.
size_t CopyText(std::span<char> buffer, std::string_view text);

// As C99 sprintf, on Windows too.
#ifdef _WIN32
[[gnu::format(gnu_printf, 1, 2)]]
#else
[[gnu::format(printf, 1, 2)]]
#endif
std::string
Format(const char* format, ...);

// The number that the whole text spells, if it is one and fits.
template <class T = int>
std::optional<T> ParseNumber(std::string_view text, int radix = 10) {
  T value{};
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value, radix);
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

}  // namespace base
