#include "hostsession/shell/app/switches.h"

#include "base/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace hostsession::shell {
namespace {

constexpr size_t kSecondPassLength = 520;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A word of a switch ends at the end of the line or at a blank.
bool WordEndsAt(std::string_view line, size_t position) { return position >= line.size() || IsBlank(line[position]); }

bool MatchesWord(std::string_view line, size_t at, std::string_view word) {
  return at + word.size() <= line.size() && base::EqualsIgnoringCase(line.substr(at, word.size()), word) &&
         WordEndsAt(line, at + word.size());
}

}  // namespace

StartSwitches ParseSwitches(std::string_view line) {
  StartSwitches switches;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (c != '/' && c != '-')) continue;
    if (i > 0 && !IsBlank(line[i - 1])) continue;
    const size_t letter = i + 1;
    if (letter >= line.size()) break;
    switch (base::ToLower(line[letter])) {
      case 'a':
        if (MatchesWord(line, letter, "Automation")) switches.automation = true;
        break;
      case 'e':
        if (MatchesWord(line, letter, "Embedding")) switches.automation = true;
        break;
      case 'n':
        if (WordEndsAt(line, letter + 1)) switches.splash = false;
        break;
      case 'u':
        if (WordEndsAt(line, letter + 1)) switches.userFolder = true;
        break;
      default:
        break;
    }
  }
  return switches;
}

bool SystemLeadByte(unsigned char byte) {
#ifdef _WIN32
  return IsDBCSLeadByte(byte) != 0;
#else
  (void)byte;
  return false;
#endif
}

bool GetSwitchValue(std::string& line, std::string& value, std::string_view pattern, std::string_view separators,
                    bool stripPath, LeadBytePredicate isLeadByte) {
  value.clear();
  if (pattern.empty()) return false;
  const std::string lower = base::ToLower(line);
  const size_t start = lower.find(pattern);
  if (start == std::string::npos) return false;
  size_t at = start + pattern.size();
  while (at < lower.size() && separators.find(lower[at]) != std::string_view::npos) ++at;
  if (at >= lower.size()) return false;
  size_t end = at;
  if (lower[at] == '"') {
    const size_t close = lower.find('"', at + 1);
    value = lower.substr(at + 1, (close == std::string::npos ? lower.size() : close) - at - 1);
    end = close == std::string::npos ? lower.size() : close + 1;
  } else {
    while (end < lower.size() && separators.find(lower[end]) == std::string_view::npos) ++end;
    value = lower.substr(at, end - at);
  }
  if (stripPath) {
    // The last backslash that is a character of its own, never the second byte of a double-byte character.
    size_t slash = std::string::npos;
    for (size_t i = 0; i < value.size(); ++i) {
      if (isLeadByte(static_cast<unsigned char>(value[i])) && i + 1 < value.size()) {
        ++i;
      } else if (value[i] == '\\') {
        slash = i;
      }
    }
    // A path that ends in its folder leaves an empty file part, which is still the switch's value.
    if (slash != std::string::npos) value.erase(0, slash + 1);
  }
  line.erase(start, end - start);
  return true;
}

std::vector<CommandLineWord> SecondPassWords(std::string_view line, LeadBytePredicate isLeadByte) {
  if (line.size() > kSecondPassLength) line = line.substr(0, kSecondPassLength);
  std::vector<CommandLineWord> words;
  std::string word;
  bool quoted = false;
  auto finish = [&] {
    if (!word.empty()) words.push_back({CommandLineWord::Kind::File, std::move(word)});
    word.clear();
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (isLeadByte(static_cast<unsigned char>(c)) && i + 1 < line.size()) {
      word += line.substr(i, 2);
      ++i;
      continue;
    }
    if (c == '"') {
      finish();
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) {
      finish();
      continue;
    }
    if (!quoted && word.empty() && (c == '/' || c == '-') && i + 1 < line.size()) {
      const char letter = base::ToUpper(line[i + 1]);
      size_t end = i + 1;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      switch (letter) {
        case 'A':
        case 'E':
        case 'I':
        case 'N':
        case 'U':
          i = end;
          continue;
        case 'P':
          words.push_back({CommandLineWord::Kind::PrintOff, {}});
          i = end;
          continue;
        case 'C': {
          size_t consumed = 0;
          std::string text = CommandText(line.substr(i + 2), consumed, isLeadByte);
          words.push_back({CommandLineWord::Kind::Command, std::move(text)});
          i += 1 + consumed;
          continue;
        }
        default:
          words.push_back({CommandLineWord::Kind::Unknown, std::string{line.substr(i, end - i)}});
          return words;
      }
    }
    word += c;
  }
  finish();
  return words;
}

std::string CommandText(std::string_view text, size_t& consumed, LeadBytePredicate isLeadByte) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  std::string command;
  int depth = 0;
  bool quoted = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isLeadByte(static_cast<unsigned char>(c)) && at + 1 < text.size()) {
      command += text.substr(at, 2);
      ++at;
      continue;
    }
    if (quoted) {
      if (c == '\\' && at + 1 < text.size() && text[at + 1] == '"') {
        command += "\\\"";
        ++at;
        continue;
      }
      if (c == '"') quoted = false;
      command += c;
      continue;
    }
    if (c == '"' && depth > 0) {
      quoted = true;
      command += c;
      continue;
    }
    if (depth == 0 && IsBlank(c)) break;
    if (c == '(') ++depth;
    command += c;
    if (c == ')' && --depth == 0) {
      ++at;
      break;
    }
  }
  consumed = at;
  command = base::ReplaceAll(command, "^~^", ",");
  command = base::ReplaceAll(command, "^#^", "(");
  return base::ReplaceAll(command, "^$^", ")");
}

}  // namespace hostsession::shell
