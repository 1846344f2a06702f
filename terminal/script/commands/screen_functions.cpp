// The functions that read the terminal: SCREEN, SCREENRECT, SCREENFIELD, SCREENFIND and VALUE.
#include <optional>

#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::ycl {
namespace {

constexpr unsigned char kDelete = 127;

constexpr size_t kLongestScreenText = 32764;

// Rows and columns count from 1; rows from the top of the visible display.
std::optional<TextRange> ReadCorners(Statement& s, bool rectangular) {
  s.Expect('(');
  std::vector<int> numbers{s.Integer()};
  while (s.Accept(',')) numbers.push_back(s.Integer());
  s.Expect(')');
  if (!s.Require(numbers.size() == 3 || numbers.size() == 4)) return std::nullopt;
  const int top = Engine().screen.ScreenTopLine();
  TextRange range;
  range.rectangular = rectangular;
  range.startRow = top + numbers[0] - 1;
  range.startColumn = std::max(0, numbers[1] - 1);
  range.endRow = numbers.size() == 3 ? range.startRow : top + numbers[2] - 1;
  range.endColumn = numbers.back();
  const int lastRow = Engine().screen.Memory().LineCount() - 1;
  range.startRow = std::clamp(range.startRow, 0, lastRow);
  range.endRow = std::clamp(range.endRow, range.startRow, lastRow);
  return range;
}

std::string ScreenText(const TextRange& range) {
  std::string text =
      RangeText(Engine().screen.Memory(), Engine().translation, range, {.trimLines = true, .lineEnd = "\r"});
  if (range.endRow > range.startRow || text.empty() || text.back() != '\r') text += '\r';
  if (text.size() > kLongestScreenText) text.resize(kLongestScreenText);
  return text;
}

std::string MemoryText() {
  const DisplayMemory& memory = Engine().screen.Memory();
  return RangeText(memory, Engine().translation, WholeLines(0, memory.LineCount() - 1), {.lineEnd = "\n"});
}

// The row (from 1, counted in display memory) and column of the first appearance from a place on; nothing when none.
std::optional<std::pair<int, size_t>> FindOnScreen(const std::string& text, int row, int column) {
  const std::string memory = MemoryText();
  size_t lineStart = 0;
  for (int line = 0; line < row && lineStart != std::string::npos; ++line) {
    lineStart = memory.find('\n', lineStart);
    if (lineStart != std::string::npos) ++lineStart;
  }
  if (lineStart == std::string::npos || text.empty()) return std::nullopt;
  const size_t at = memory.find(text, lineStart + column);
  if (at == std::string::npos) return std::nullopt;
  const int foundRow = static_cast<int>(std::count(memory.begin(), memory.begin() + at, '\n'));
  return std::pair{foundRow + 1, at};
}

struct Place {
  int row = 0;
  int column = 0;
};

Place ReadPlace(Statement& s) {
  Place place;
  if (s.Accept(',')) place.row = std::max(0, s.Integer() - 1);
  if (s.Accept(',')) place.column = std::max(0, s.Integer() - 1);
  return place;
}

}  // namespace

std::optional<std::string> ScreenFunction(const std::string& name, Statement& s) {
  if (name == "SCREEN" || name == "SCREENRECT") {
    const auto range = ReadCorners(s, name == "SCREENRECT");
    return range ? ScreenText(*range) : std::string{};
  }
  if (name == "SCREENFIELD") {
    s.Expect('(');
    const std::string label = s.String();
    s.Expect(',');
    const int length = s.Integer();
    const Place place = ReadPlace(s);
    s.Expect(')');
    if (!s) return std::string{};
    const std::string memory = MemoryText();
    const auto found = FindOnScreen(label, place.row, place.column);
    if (!found) return std::string{};
    return memory.substr(found->second + label.size(), std::max(0, length));
  }
  if (name == "VALUE") {
    s.Expect('(');
    const std::string keyword = s.Keyword();
    s.Expect(')');
    const SettingKeyword* found = FindSettingKeyword(keyword);
    if (!s.Require(found && found->flags.Has(KeywordFlag::Readable))) return std::string{};
    // A control character of a text or a character stands behind the literal-escape character.
    const char escape = static_cast<char>(GetSetting(SettingId::LiteralEscape));
    std::string value;
    for (const char c : GetSettingString(found->id)) {
      const auto code = static_cast<unsigned char>(c);
      if (escape != '\0' && (code < ' ' || code == kDelete)) value += escape;
      value += c;
    }
    return value;
  }
  return std::nullopt;
}

std::optional<int> ScreenFind(Statement& s) {
  s.Expect('(');
  const std::string text = s.String();
  const Place place = ReadPlace(s);
  s.Expect(')');
  if (!s) return 0;
  const auto found = FindOnScreen(text, place.row, place.column);
  Ycl().found = found.has_value();
  return found ? found->first : 0;
}

}  // namespace terminal::ycl
