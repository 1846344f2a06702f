#include "hostsession/dialog/base/text_utils.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

namespace q7dlg {

size_t CharacterSize(std::string_view text, size_t i) {
  return i + 1 < text.size() && IsDBCSLeadByte(BYTE(text[i])) ? 2 : 1;
}

const char* FindChar(const char* text, char c) {
  if (!text) return nullptr;
  const std::string_view view{text};
  for (size_t i = 0; i < view.size(); i += CharacterSize(view, i)) {
    if (view[i] == c) return text + i;
  }
  return nullptr;
}

const char* FindLastChar(const char* text, char c) {
  if (!text) return nullptr;
  const char* last = nullptr;
  const std::string_view view{text};
  for (size_t i = 0; i < view.size(); i += CharacterSize(view, i)) {
    if (view[i] == c) last = text + i;
  }
  return last;
}

std::string ExpandTabs(std::string_view text, size_t length, int tabWidth) {
  std::string out;
  if (length == 0) return out;
  const size_t room = length - 1;
  if (tabWidth <= 0) tabWidth = 1;
  for (size_t i = 0; i < text.size() && out.size() < room;) {
    const size_t size = CharacterSize(text, i);
    if (text[i] == '\t') {
      do out += ' ';
      while (out.size() % size_t(tabWidth) != 0 && out.size() < room);
    } else if (out.size() + size <= room) {
      out.append(text.substr(i, size));
    } else {
      break;
    }
    i += size;
  }
  return out;
}

int LocaleCompare(std::string_view a, std::string_view b) {
  const int answer = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | NORM_IGNOREWIDTH | NORM_IGNOREKANATYPE,
                                    a.data(), int(a.size()), b.data(), int(b.size()));
  return answer - 2;
}

namespace {

bool HasDigit(std::string_view text) { return std::ranges::any_of(text, base::IsDigit); }

size_t DigitRun(std::string_view text, size_t i) {
  size_t end = i;
  while (end < text.size() && base::IsDigit(text[end])) ++end;
  return end;
}

// The value of a run of digits, saturated: runs longer than 19 digits compare by what fits.
uint64_t RunValue(std::string_view run) {
  uint64_t value = 0;
  for (char c : run) value = value > UINT64_MAX / 10 ? UINT64_MAX : value * 10 + uint64_t(c - '0');
  return value;
}

size_t StretchEnd(std::string_view text, size_t i) {
  while (i < text.size() && !base::IsDigit(text[i])) ++i;
  return i;
}

std::string WithoutFirstAmpersand(std::string_view text) {
  std::string out{text};
  for (size_t i = 0; i < out.size(); i += CharacterSize(out, i)) {
    if (out[i] != '&') continue;
    if (i + 1 < out.size() && out[i + 1] == '&') {
      ++i;
      continue;
    }
    out.erase(i, 1);
    break;
  }
  return out;
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b, bool natural) {
  const int plain = LocaleCompare(a, b);
  if (!natural || plain == 0 || !HasDigit(a) || !HasDigit(b)) return plain;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (base::IsDigit(a[i]) && base::IsDigit(b[j])) {
      const size_t endA = DigitRun(a, i), endB = DigitRun(b, j);
      // The numbers decide only where the texts go on alike after them; elsewhere what follows decides.
      const char afterA = endA < a.size() ? base::ToLower(a[endA]) : '\0';
      const char afterB = endB < b.size() ? base::ToLower(b[endB]) : '\0';
      if (afterA == afterB) {
        const uint64_t valueA = RunValue(a.substr(i, endA - i)), valueB = RunValue(b.substr(j, endB - j));
        if (valueA != valueB) return valueA < valueB ? -1 : 1;
        if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      }
      i = endA, j = endB;
      continue;
    }
    const size_t endA = StretchEnd(a, i), endB = StretchEnd(b, j);
    const std::string stretchA = base::ToLower(a.substr(i, endA - i)), stretchB = base::ToLower(b.substr(j, endB - j));
    if (const int answer = LocaleCompare(stretchA, stretchB); answer != 0) return answer;
    i = endA, j = endB;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return plain;
}

int MenuTextCompare(std::string_view a, std::string_view b, bool natural) {
  return NaturalCompare(WithoutFirstAmpersand(a), WithoutFirstAmpersand(b), natural);
}

// Each byte (never 0) moves inside 1..255 by an amount that depends on its place, and the text is mirrored; the
// shift and the mirror are undone in the reverse order.
void ScrambleString(int direction, char* text) {
  if (!text) return;
  const size_t length = strlen(text);
  if (length == 0) return;
  const auto shift = [](size_t i) { return int((i * 7 + 13) % 255); };
  if (direction == 0) {
    for (size_t i = 0; i < length; ++i) {
      const int c = BYTE(text[i]) - 1;
      text[i] = char((c + shift(i)) % 255 + 1);
    }
    std::reverse(text, text + length);
  } else {
    std::reverse(text, text + length);
    for (size_t i = 0; i < length; ++i) {
      const int c = BYTE(text[i]) - 1;
      text[i] = char((c - shift(i) + 255) % 255 + 1);
    }
  }
}

bool GetSwitchValue(char* commandLine, char* value, size_t valueSize, const char* switchText, const char* separators,
                    bool stripPath) {
  if (value && valueSize) value[0] = 0;
  if (!commandLine || !switchText || !*switchText || !value || valueSize == 0) return false;
  const std::string_view seps = separators ? separators : " ";
  const std::string line = base::ToLower(std::string_view{commandLine, strnlen(commandLine, 255)});
  const size_t at = line.find(switchText);
  if (at == std::string::npos) return false;
  size_t start = at + strlen(switchText);
  while (start < line.size() && seps.find(line[start]) != std::string_view::npos) ++start;
  if (start >= line.size()) return false;
  size_t valueStart = start, valueEnd, end;
  if (line[start] == '"') {
    valueStart = start + 1;
    size_t close = line.find('"', valueStart);
    // A quoted text that itself starts with a separator runs to the following quote.
    if (close != std::string::npos && seps.find(line[valueStart]) != std::string_view::npos) {
      close = line.find('"', close + 1);
    }
    valueEnd = close == std::string::npos ? line.size() : close;
    end = close == std::string::npos ? line.size() : close + 1;
  } else {
    valueEnd = start;
    while (valueEnd < line.size() && seps.find(line[valueEnd]) == std::string_view::npos) ++valueEnd;
    end = valueEnd;
  }
  std::string found = line.substr(valueStart, valueEnd - valueStart);
  if (stripPath) {
    if (const char* slash = FindLastChar(found.c_str(), '\\')) found.erase(0, size_t(slash - found.c_str()) + 1);
  }
  if (found.empty()) return false;
  base::CopyText({value, valueSize}, found);
  // The rest of the line moves left over the switch and its value.
  const size_t total = strlen(commandLine);
  std::memmove(commandLine + at, commandLine + end, total - end + 1);
  return true;
}

}  // namespace q7dlg
