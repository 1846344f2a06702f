/*
 * Puts a range of display memory on the clipboard as plain text, as a table with tabs, or as plain
 * text with an RTF version beside it. CopySelection and the range functions supply the lines, and
 * CopyRange makes the formats. The table is worked out from the blanks in the plain text, while
 * the RTF is built from the cells, whose colours and attributes it keeps.
 */
#include "terminal/engine/window/copy.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/win/clipboard.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/engine/window/palette.h"
#include "terminal/engine/window/selection.h"

namespace terminal {
namespace {

// Collects the body and its colours line by line. Finish writes the header last, because the
// colour table stands before the body but is known only once the lines have been added.
class RichText {
 public:
  void AddLine(std::span<const Cell> cells) {
    if (!body_.empty()) body_ += "\\par\r\n";
    // Only blanks without attributes are cut. A trailing blank with a coloured background, for
    // instance, stays.
    while (!cells.empty() && (cells.back() == Cell{} || cells.back() == Cell{' '}))
      cells = cells.first(cells.size() - 1);
    body_ += '{';
    std::optional<CellAttributes> look;
    for (size_t i = 0; i < cells.size(); ++i) {
      const auto attributes = static_cast<CellAttributes>(cells[i].attributes & ~attribute::kClass);
      // The look starts out empty, so the first cell of a line writes its look in full. This is
      // needed because the braces around each line end the formatting of the one before.
      if (std::exchange(look, attributes) != attributes) AddLook(attributes);
      // A lead half in the last cell has no partner and is converted alone.
      const bool isPair = cells[i].Class() == CellClass::LeadHalf && i + 1 < cells.size();
      AddCharacter(isPair ? Engine().translation.PairToUnicode(cells[i], cells[i + 1])
                          : Engine().translation.CellToUnicode(cells[i]),
                   Engine().translation.MapCellCharForText(cells[i]));
      i += isPair;
    }
    body_ += '}';
  }

  std::string Finish() const {
    std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fmodern " +
                       InstalledFaceFor(GetSettingString(SettingId::FontName)) + ";}}{\\colortbl;";
    for (const COLORREF color : colors_)
      text += base::Format("\\red%d\\green%d\\blue%d;", GetRValue(color), GetGValue(color), GetBValue(color));
    // RTF gives font sizes in half points, so 12 points become \fs24.
    return text + base::Format("}\\f0\\fs%d\r\n", 2 * GetSetting(SettingId::FontSize)) + body_ + "}";
  }

 private:
  int ColorNumber(COLORREF color) {
    if (std::ranges::count(colors_, color) == 0) colors_.push_back(color);
    // Numbers start at 1, since the lone semicolon that opens the colour table takes entry 0 for
    // the default colour.
    return static_cast<int>(std::ranges::find(colors_, color) - colors_.begin()) + 1;
  }

  void AddLook(CellAttributes attributes) {
    const CellColors colors = ColorsOfCell(attributes);
    // Numbered in a statement of its own, because the order in which arguments are evaluated is
    // not fixed.
    const int text = ColorNumber(colors.text);
    body_ += base::Format("\\b%d\\ul%d\\cf%d\\highlight%d ", (attributes & attribute::kBold) != 0,
                          (attributes & attribute::kUnderline) != 0, text, ColorNumber(colors.background));
  }

  // A reader that knows no Unicode shows the fallback.
  void AddCharacter(char16_t character, char fallback) {
    if (character > '~') {
      // RTF takes the code as a signed 16-bit number: U+FF21 is 65313 and is written as -223.
      body_ += base::Format("\\u%d\\'%02x", static_cast<int16_t>(character), static_cast<uint8_t>(fallback));
      return;
    }
    if (character == '\\' || character == '{' || character == '}') body_ += '\\';
    body_ += static_cast<char>(character);
  }

  std::vector<COLORREF> colors_;
  std::string body_;
};

std::string RangeAsRichText(const TextRange& range) {
  RichText text;
  ForEachLineInRange(Engine().screen.Memory(), range, [&](const RangeLine& line) { text.AddLine(line.cells); });
  return text.Finish();
}

bool SetText(const win::Clipboard& clipboard, UINT format, const std::string& text) {
  // The extra byte is the terminating null, which CF_TEXT requires.
  return clipboard.Set(format, base::AsBytes({text.c_str(), text.size() + 1}));
}

// The columns at which a field starts, apart from the first.
std::vector<size_t> FieldStarts(std::span<const std::string_view> lines) {
  constexpr size_t kGap = 2;
  std::vector<bool> used;
  for (const std::string_view line : lines) {
    used.resize(std::max(used.size(), line.size()));
    for (size_t column = 0; column < line.size(); ++column) used[column] = used[column] || line[column] != ' ';
  }
  std::vector<size_t> starts;
  std::optional<size_t> lastUsed;
  for (size_t column = 0; column < used.size(); ++column) {
    if (!used[column]) continue;
    // In "ab  cd" the last used column is 1 and the next is 4. The distance of 3 exceeds 2, so a
    // field starts at 4. A single blank gives a distance of 2 and splits nothing.
    if (lastUsed && column - *lastUsed > kGap) starts.push_back(column);
    lastUsed = column;
  }
  return starts;
}

}  // namespace

std::string PasteAsTable(std::string_view text) {
  std::vector<std::string_view> lines = base::Split(text, '\n');
  for (std::string_view& line : lines) line = base::TrimRight(line, "\r");
  std::vector<size_t> ends = FieldStarts(lines);
  // No line is longer than the whole text, so this end lets the last field run to the end of its
  // line.
  ends.push_back(text.size());

  std::vector<std::string> rows;
  for (const std::string_view line : lines) {
    std::vector<std::string> fields;
    for (size_t start = 0; const size_t end : ends) {
      // A line that stops before a field starts gets neither the field nor its tab, but a blank
      // field inside a line is kept as an empty one.
      if (start < line.size()) fields.emplace_back(base::Trim(line.substr(start, end - start)));
      start = end;
    }
    rows.push_back(base::Join(fields, "\t"));
  }
  return base::Join(rows, "\r\n");
}

bool CopyRange(const TextRange& range, CopyForm form) {
  const std::string text = RangeText(Engine().screen.Memory(), Engine().translation, range, {.trimLines = true});
  const win::Clipboard clipboard{Display().MainWindow()};
  // The clipboard must be emptied before data is set, which also makes the window its owner.
  if (!clipboard || !EmptyClipboard() ||
      !SetText(clipboard, CF_TEXT, form == CopyForm::Table ? PasteAsTable(text) : text))
    return false;
  return form != CopyForm::RichText ||
         SetText(clipboard, RegisterClipboardFormatA("Rich Text Format"), RangeAsRichText(range));
}

bool CopySelection(CopyForm form) {
  const auto range = CurrentSelection();
  if (!range || !CopyRange(*range, form)) return false;
  MarkSelectionCopied();
  return true;
}

TextRange ScreenRange() {
  const int top = Engine().screen.PageTopLine(Engine().view.Page());
  return WholeLines(top, top + Engine().screen.PageRows() - 1);
}

TextRange MemoryRange() { return WholeLines(0, Engine().screen.Memory().LineCount() - 1); }

}  // namespace terminal
