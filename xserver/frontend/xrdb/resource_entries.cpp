/*
 * Parses resource text into named entries and writes entries back as text. ParseResourceEntries
 * takes one logical line at a time off the front of the text, skips comments and blanks, splits
 * the rest at the first unescaped colon and lets AddEntry merge it with the entries found so far.
 * Line numbers are carried along for the notices, and 0 marks an entry that has none.
 */
#include "base/text.h"
#include "xserver/frontend/xrdb/resource_database.h"

namespace xserver {
namespace {

constexpr std::string_view kBlanks = " \t";

struct LogicalLine {
  std::string_view text;
  int firstLine;
  int newlines;  // within it, counting continuations
};

// Up to the first newline that no backslash escapes.
LogicalLine TakeLine(std::string_view& rest, int line) {
  size_t end = 0;
  int newlines = 0;
  while (end < rest.size() && rest[end] != '\n') {
    // A backslash takes the next character with it, whatever that is. In "a\\" with two
    // backslashes the second is the escaped one, so a newline after them ends the line.
    if (rest[end] == '\\' && end + 1 < rest.size()) {
      newlines += rest[end + 1] == '\n';
      ++end;
    }
    ++end;
  }
  LogicalLine logical{rest.substr(0, end), line, newlines};
  // The last line may lack a newline, so end + 1 can lie past the text.
  rest.remove_prefix(std::min(rest.size(), end + 1));
  return logical;
}

size_t UnescapedColon(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\')
      ++at;
    else if (text[at] == ':')
      return at;
  }
  return std::string_view::npos;
}

// "# 12" or "# line 12": the number of the next line.
std::optional<int> LineMarker(std::string_view text) {
  // The caller has seen the "#" in front, so there is a character to remove. Text after the
  // digits, such as a file name, is ignored.
  text = base::TrimLeft(text.substr(1), kBlanks);
  if (text.starts_with("line")) text = base::TrimLeft(text.substr(4), kBlanks);
  size_t digits = 0;
  while (digits < text.size() && base::IsDigit(text[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  return base::ParseNumber(text.substr(0, digits));
}

void AddEntry(ParsedEntries& parsed, ResourceEntry entry) {
  for (ResourceEntry& earlier : parsed.entries) {
    if (earlier.name != entry.name) continue;
    // Must come before the assignment, which overwrites the earlier line number.
    if (earlier.line != 0) parsed.notices.push_back({EntryWarning::Duplicate, earlier.line, earlier.name});
    earlier = std::move(entry);
    return;
  }
  parsed.entries.push_back(std::move(entry));
}

}  // namespace

ParsedEntries ParseResourceEntries(std::string_view rest, bool fromFile) {
  ParsedEntries parsed;
  for (int line = 1; !rest.empty();) {
    const LogicalLine logical = TakeLine(rest, line);
    // Advanced before a marker is read, so that "# 10" can replace the count for the line after
    // it.
    line += 1 + logical.newlines;
    const std::string_view text = logical.text;
    if (text.empty() || text.front() == '!') continue;
    if (fromFile && text.front() == '#') {
      if (const auto next = LineMarker(text)) line = *next;
      continue;
    }
    if (base::Trim(text).empty()) continue;
    const size_t colon = UnescapedColon(text);
    if (colon == std::string_view::npos) {
      if (fromFile) parsed.notices.push_back({EntryWarning::MissingColon, logical.firstLine, ""});
      break;
    }
    // The name loses blanks at both ends, the value only in front: blanks at its end belong to it.
    const std::string_view name = base::TrimRight(base::TrimLeft(text.substr(0, colon), kBlanks), kBlanks);
    const std::string_view value = base::TrimLeft(text.substr(colon + 1), kBlanks);
    AddEntry(parsed, {std::string(name), std::string(value), fromFile ? logical.firstLine : 0});
  }
  return parsed;
}

std::string FormatResourceEntries(const std::vector<ResourceEntry>& entries) {
  std::string text;
  // Values keep their backslashes and newlines as read, so a continued value comes out continued
  // again.
  for (const ResourceEntry& entry : entries) text += entry.name + ":\t" + entry.value + "\n";
  return text;
}

}  // namespace xserver
