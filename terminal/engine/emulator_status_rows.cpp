// The rows below the page: the VT status line, and the label and status lines of the Wyse terminals.
#include "base/text.h"
#include "terminal/engine/emulator.h"

namespace terminal {
namespace {

constexpr size_t kIndicatorTextColumn = 31;
// Columns count from 0. The position fills columns 1 to 10 with a one-digit page, and the longest
// list, "BLK PROT WPRT INS LOCK", fills 12 to 33, just short of the message.
constexpr size_t kWyseModeColumn = 12;
constexpr size_t kWyseMessageColumn = 34;

// Changes characters and leaves attributes alone, so the row must have its look first. Text beyond
// the end is cut off.
void WriteStatusText(std::span<Cell> cells, size_t column, std::string_view text) {
  for (const char c : text) {
    if (column < cells.size()) cells[column++].character = static_cast<uint8_t>(c);
  }
}

std::string CursorPosition(const Screen& screen) {
  const Cursor& cursor = screen.PageCursor();
  // Page 0, row 23 and column 79 appear as "1(024,080)".
  return base::Format("%d(%03d,%03d)", screen.Page() + 1, cursor.row + 1, cursor.column + 1);
}

std::string WyseModes() {
  // One of the three is shown; block mode hides the state of local echo.
  std::string modes = IsSettingOn(SettingId::WyseBlockMode) ? "BLK" : IsSettingOn(SettingId::LocalEcho) ? "HDX" : "FDX";
  if (IsSettingOn(SettingId::WyseProtectMode)) modes += " PROT";
  if (IsSettingOn(SettingId::WyseWriteProtect)) modes += " WPRT";
  if (IsSettingOn(SettingId::InsertMode)) modes += " INS";
  if (IsSettingOn(SettingId::KeyboardLocked)) modes += " LOCK";
  return modes;
}

}  // namespace

int Emulator::ExtraRows() const { return seen_.extraRows; }

void Emulator::ReadExtraRow(int row, std::span<Cell> cells) const {
  if (HostStatusLine(seen_.statusLine) == HostStatusLine::HostWritable) {
    // The host writes this row itself, so it is copied as it stands and nothing is composed over
    // it.
    return screen.Memory().Read(screen.Memory().StatusLine(), 0, cells);
  }
  std::ranges::fill(cells, Cell{' ', colors.WordOf({attribute::kReverse, colors.normal})});
  if (Family() == TerminalFamily::Wyse) return ReadWyseRow(row, cells);
  WriteStatusText(cells, 1, CursorPosition(screen));
  WriteStatusText(cells, kIndicatorTextColumn, translation.TranslateLocalToHost(indicatorText));
}

void Emulator::ReadWyseRow(int row, std::span<Cell> cells) const {
  const auto status = GetSettingAs<WyseStatusLine>(SettingId::WyseStatusLineDisplay);
  // The status line is the last extra row, below the labels, so the rows before it can be used
  // directly as label indices.
  if (status != WyseStatusLine::Off && row == seen_.extraRows - 1) {
    WriteStatusText(cells, 1, CursorPosition(screen));
    WriteStatusText(cells, kWyseModeColumn, WyseModes());
    if (status == WyseStatusLine::Standard) WriteStatusText(cells, kWyseMessageColumn, labels.message);
    return;
  }
  // Hidden labels still take up their rows, which are filled with plain cells instead of the
  // reverse ones.
  if (labels.hidden) return std::fill(cells.begin(), cells.end(), Cell{});
  // A text for the whole line takes the place of the single key labels.
  if (!labels.lines[row].empty()) return WriteStatusText(cells, 0, labels.lines[row]);

  const size_t width = cells.size() / WyseLabels::kLabelsPerLine;
  for (int key = 0; key < WyseLabels::kLabelsPerLine; ++key) {
    const std::span<Cell> label = cells.subspan(key * width, width);
    WriteStatusText(label, 0, labels.keys[row * WyseLabels::kLabelsPerLine + key]);
    // The last cell of each label is made plain to part it from the next, even when the text
    // reaches that far.
    label.back() = Cell{};
  }
}

}  // namespace terminal
