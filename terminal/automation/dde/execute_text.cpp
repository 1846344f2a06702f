/*
 * Turns a DDE execute string into commands in a single pass that rejects the whole string at the
 * first malformed spot, and separately recognises a stop request by its first six characters
 * alone.
 */
#include "terminal/automation/dde/execute_text.h"

namespace terminal::automation {

std::optional<std::string> CommandsOfExecuteString(std::string_view text, char escape) {
  if (text.size() > kMostExecuteLength) return std::nullopt;
  std::string commands;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i++] != '[') return std::nullopt;
    char quote = 0;
    bool closed = false;
    while (i < text.size()) {
      const char c = text[i++];
      if (quote) {
        // Only the same, unescaped quote character ends quoted text; quotes and escapes stay in
        // the output.
        if (c == quote && !(i >= 2 && text[i - 2] == escape)) quote = 0;
        commands += c;
      } else if (c == ']') {
        closed = true;
        break;
      } else {
        if ((c == '"' || c == '\'') && !(i >= 2 && text[i - 2] == escape)) quote = c;
        commands += c;
      }
    }
    // An unclosed quote ends here too, as it swallows the "]".
    if (!closed) return std::nullopt;
    commands += '\r';
  }
  // Drops the last separator: "[A][B]" gives "A\rB", and "[]" gives an empty string.
  if (!commands.empty()) commands.pop_back();
  return commands;
}

bool IsStopRequest(std::string_view text) {
  constexpr std::string_view kUpper = "[STOP]";
  constexpr std::string_view kLower = "[stop]";
  if (text.size() < kUpper.size()) return false;
  for (size_t i = 0; i < kUpper.size(); ++i)
    if (text[i] != kUpper[i] && text[i] != kLower[i]) return false;
  return true;
}

}  // namespace terminal::automation
