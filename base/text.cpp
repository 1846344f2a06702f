/*
 * Implements the text helpers, working on bytes and ASCII case. The trimming and splitting
 * functions return views into the caller's text, which must outlive them, while the functions that
 * change or join text build new strings. The comparisons for equality, prefix and suffix all rest
 * on CompareIgnoringCase.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace base {

std::string ToLower(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = ToLower(c);
  return result;
}

std::string ToUpper(std::string_view text) {
  std::string result{text};
  for (char& c : result) c = ToUpper(c);
  return result;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    // Compared as unsigned, so characters above 127 sort after ASCII whether or not char is
    // signed.
    const int difference = static_cast<unsigned char>(ToLower(a[i])) - static_cast<unsigned char>(ToLower(b[i]));
    if (difference != 0) return difference;
  }
  // With equal beginnings the shorter text comes first: "ab" before "ABC".
  return (a.size() > b.size()) - (a.size() < b.size());
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a short text, so "E" fails against "EN" by its length.
  return EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimLeft(std::string_view text, std::string_view characters) {
  // Text made up only of the given characters yields npos, which min turns into the size and so an
  // empty view.
  return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view TrimRight(std::string_view text, std::string_view characters) {
  // When nothing is left to keep, npos + 1 wraps to 0 and the view is empty.
  return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters) {
  return TrimRight(TrimLeft(text, characters), characters);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1))
    fields.push_back(text.substr(0, end));
  // The rest after the last separator is a field even when empty: "a," gives "a" and "", and empty
  // text gives one empty field.
  fields.push_back(text);
  return fields;
}

// Lines of listings and logs are split by the thousand, so the separators are looked up in a table, and room for
// a line's few words is made at once.
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators) {
  constexpr size_t kUsualWords = 8;
  std::array<bool, 256> separates{};
  // The cast keeps characters above 127 from becoming negative indexes.
  for (const char c : separators) separates[static_cast<unsigned char>(c)] = true;
  const auto isSeparator = [&](size_t at) { return separates[static_cast<unsigned char>(text[at])]; };
  std::vector<std::string_view> words;
  words.reserve(kUsualWords);
  for (size_t at = 0;;) {
    while (at < text.size() && isSeparator(at)) ++at;
    // Reached after skipping separators, so blanks at the end add no empty word.
    if (at == text.size()) return words;
    const size_t start = at;
    while (at < text.size() && !isSeparator(at)) ++at;
    words.push_back(text.substr(start, at - start));
  }
}

std::string Join(std::span<const std::string> fields, std::string_view separator) {
  std::string joined;
  for (const std::string& field : fields) {
    // Told by address and not by content, so an empty first field still gets a separator after it.
    if (&field != fields.data()) joined += separator;
    joined += field;
  }
  return joined;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  // Goes on behind each match and never searches inserted text: replacing "aa" by "b" in "aaa"
  // gives "ba". An empty `from` would match forever and leaves the text unchanged.
  for (size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
    result.append(text.substr(0, at)).append(to);
  return result.append(text);
}

size_t CopyText(std::span<char> buffer, std::string_view text) {
  if (buffer.empty()) return 0;
  // One place is held back for the NUL: a buffer of 4 takes "abc" from "abcdef" and returns 3.
  const size_t copied = text.copy(buffer.data(), buffer.size() - 1);
  buffer[copied] = '\0';
  return copied;
}

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The first pass only measures. It uses up the argument list, which is why the list is started
  // again for the second.
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);

  std::string text(std::max(length, 0), '\0');
  va_start(arguments, format);
  // The extra place is the string's own terminator, which vsnprintf overwrites with another NUL.
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

}  // namespace base
