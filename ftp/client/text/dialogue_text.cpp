#include "ftp/client/text/dialogue_text.h"

#include <cstdio>

#include "base/text.h"

namespace ftp {
namespace {

constexpr char kHidden[] = "********";

bool IsSecretCommand(std::string_view word) {
  return base::EqualsIgnoringCase(word, "PASS") || base::EqualsIgnoringCase(word, "ACCT");
}

// The command of a line may follow a mark of the engine's, such as "---> ".
std::string MaskLine(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && !base::IsLetter(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && base::IsLetter(line[end])) ++end;
  if (!IsSecretCommand(line.substr(start, end - start)) || end >= line.size() || line[end] != ' ')
    return std::string{line};
  return std::string{line.substr(0, end + 1)} + kHidden;
}

}  // namespace

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) lines.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return lines;
}

std::string MaskSecrets(std::string_view text) {
  std::string masked;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    masked += MaskLine(text.substr(start, end - start));
    size_t next = end;
    while (next < text.size() && (text[next] == '\r' || text[next] == '\n')) ++next;
    masked += text.substr(end, next - end);
    if (next >= text.size()) break;
    start = next;
  }
  return masked;
}

std::string FormatLogLines(const LogTime& time, std::string_view text) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d: ", time.month, time.day, time.year, time.hour,
                time.minute, time.second);
  const std::string masked = MaskSecrets(text);
  std::string lines;
  for (const std::string_view line : TextLines(masked)) lines += stamp + std::string{line} + "\n";
  return lines;
}

std::string RecordedError(std::string_view text) {
  std::string recorded;
  for (const std::string_view line : TextLines(text)) recorded += "; " + std::string{line} + "\r\n";
  return recorded;
}

bool IsRepeatWord(std::string_view line) { return base::EqualsIgnoringCase(line, kRepeatWord); }

std::string MakeValidFileName(std::string_view text, bool keepDots) {
  const auto replaced = [keepDots](char c) {
    if (std::string_view{"/:*?\"<>|"}.find(c) != std::string_view::npos) return true;
    return keepDots ? c == '\\' : c == '.';
  };
  std::string valid;
  bool inRun = false;
  for (const char c : text) {
    if (replaced(c)) {
      if (!inRun) valid += ' ';
      inRun = true;
      continue;
    }
    inRun = false;
    valid += c;
  }
  return valid;
}

bool IsSafeCommandName(std::string_view name, bool quoted) {
  if (name.empty()) return false;
  if (name.find_first_of("\r\n") != std::string_view::npos) return false;
  return !quoted || name.find('"') == std::string_view::npos;
}

}  // namespace ftp
