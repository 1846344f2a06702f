/*
 * Rewrites text byte by byte, by a table, by its line ends or by its escape sequences.
 * ClipboardTranslation builds its table once in the constructor and then only reads it; the other
 * functions keep no state and return new text.
 */
#include "xserver/desktop/rules/clipboard_text.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace xserver {
namespace {

constexpr size_t npos = std::string_view::npos;
// The bytes 0x80 to 0x9F are printable characters in the Windows Western code page but control
// codes in ISO 8859-1.
constexpr size_t kFirstWindowsOnly = 0x80;
constexpr size_t kWindowsOnlyCount = 0x20;
constexpr size_t kLeftDoubleQuote = 0x93;
constexpr size_t kRightDoubleQuote = 0x94;
constexpr std::string_view kChange = "change";
constexpr std::string_view kTo = "to";

// Reads a number as C writes it, or else one character, and moves `at` past it.
std::optional<long long> ReadValue(const std::string& text, size_t& at) {
  // With nothing but blanks left, the position becomes npos; the caller's next search then fails
  // too and ends its loop.
  at = text.find_first_not_of(" \t\r\n", at);
  if (at == npos) return std::nullopt;
  char* end = nullptr;
  // Base 0 accepts C's notations: 0x93 gives 147, 010 gives 8. A letter such as A is no number and
  // gives its code, 65, but the digit 7 gives 7 and not 55.
  const long long number = std::strtoll(&text[at], &end, 0);
  if (end == &text[at]) return static_cast<uint8_t>(text[at++]);
  at = static_cast<size_t>(end - text.data());
  return number;
}

// The length of `prefix` and one of `finals` at the start of `text`; 0 when it starts otherwise.
size_t SequenceLength(std::string_view text, std::string_view prefix, std::string_view finals) {
  // The size must exceed the prefix, so a sequence cut off at the end of the text gives 0 instead
  // of reading past it.
  const bool found =
      text.size() > prefix.size() && text.starts_with(prefix) && finals.find(text[prefix.size()]) != npos;
  return found ? prefix.size() + 1 : 0;
}

}  // namespace

ClipboardTranslation::ClipboardTranslation(std::string_view file) {
  std::iota(table_.begin(), table_.end(), uint8_t{0});
  const std::string text{file};
  for (size_t at = 0; (at = text.find(kChange, at)) != npos;) {
    // The word counts only at the start of a line, so a line that begins with something else, such
    // as a comment mark, is passed over.
    const bool startsLine = at == 0 || text[at - 1] == '\n';
    at += kChange.size();
    if (!startsLine) continue;
    const auto source = ReadValue(text, at);
    at = text.find(kTo, at);
    if (at == npos) break;
    at += kTo.size();
    const auto target = ReadValue(text, at);
    // A source must index the table, so 0 to 255. A line rejected here does not switch off the
    // defaults.
    if (!source || !target || *source < 0 || *source >= std::ssize(table_)) continue;
    table_[static_cast<size_t>(*source)] = static_cast<char>(*target);
    isDefault_ = false;
  }
  // One accepted line is enough to drop all the default replacements.
  if (!isDefault_) return;
  std::fill_n(&table_[kFirstWindowsOnly], kWindowsOnlyCount, '.');
  table_[kLeftDoubleQuote] = table_[kRightDoubleQuote] = '"';
}

void ClipboardTranslation::Apply(std::string& text) const {
  // The cast is needed because char may be signed, and 0x93 would then be a negative index.
  for (char& byte : text) byte = table_[static_cast<uint8_t>(byte)];
}

std::string ToLineFeeds(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (; !text.empty(); text.remove_prefix(1)) {
    // Drops a carriage return only right before a line feed; one that stands alone stays.
    if (!text.starts_with("\r\n")) result += text.front();
  }
  return result;
}

std::string ToCarriageReturnLineFeeds(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (; !text.empty(); text.remove_prefix(1)) {
    // Skips the first half of a pair; the line feed, met next, writes both. So text that already
    // has such line ends comes out unchanged, not doubled.
    if (text.starts_with("\r\n")) continue;
    if (text.front() == '\r' || text.front() == '\n') {
      result += "\r\n";
    } else {
      result += text.front();
    }
  }
  return result;
}

bool HasHighBytes(std::string_view text) {
  // Taking the byte as uint8_t keeps the comparison right where char is signed.
  return std::ranges::any_of(text, [](uint8_t byte) { return byte >= 0x80 && byte <= 0xFE; });
}

FilteredCompoundText FilterCompoundText(std::string_view text) {
  FilteredCompoundText result;
  while (!text.empty()) {
    // At most one term is not 0, as the prefixes and finals exclude each other, so the sum is the
    // length of the one match: 3 for ESC - A. The digits are written as hex escapes because a
    // plain 1 after \x9b would be read as part of that number.
    const size_t removed = SequenceLength(text, "\x1b-", "ABCDFGHLM") + SequenceLength(text, "\x9b", "]") +
                           SequenceLength(text, "\x9b\x31", "]") + SequenceLength(text, "\x9b\x32", "]");
    if (removed) {
      text.remove_prefix(removed);
      continue;
    }
    // These designations are only noted. They stay in the text, copied byte by byte like anything
    // else.
    result.japanese |= SequenceLength(text, "\x1b(", "BIJ") || SequenceLength(text, "\x1b)", "BIJ") ||
                       SequenceLength(text, "\x1b$(", "B") || SequenceLength(text, "\x1b$)", "B");
    result.text += text.front();
    text.remove_prefix(1);
  }
  return result;
}

}  // namespace xserver
