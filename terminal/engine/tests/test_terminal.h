// A terminal with fresh settings whose output is kept, for the engine's tests and its fuzzer.
#pragma once

#include <memory>
#include <string>

#include "base/text.h"
#include "terminal/engine/emulator.h"

namespace terminal {

// The settings, sent and printed are shared by all terminals, so building another one resets them
// under the first. Finish with one terminal before building the next.
class TestTerminal {
 public:
  explicit TestTerminal(TerminalType type = TerminalType::Vt400Seven) {
    LoadSettingTable();
    // Starts from the built-in numbers, so nothing a previous test set carries over; the lines
    // below then override a few of them.
    CurrentSettings().numbers = GetDefaultRecord(DefaultSet::BuiltIn).numbers;
    SetSettingInternal(SettingId::TerminalType, type);
    SetSettingInternal(SettingId::TerminalId, TerminalId::Vt420);
    SetSettingInternal(SettingId::EndOfLineWrap, true);
    if (FamilyOf(type) != TerminalFamily::Vt) SetSettingInternal(SettingId::HostCharacterSet, HostCharacterSet::Pc437);
    if (FamilyOf(type) == TerminalFamily::Ansi) SetSettingInternal(SettingId::UseAnsiColor, true);
    if (type == TerminalType::Wyse50) SetSettingInternal(SettingId::WyseAttributeMode, WyseAttributeMode::Page);
    if (type == TerminalType::Wyse60) SetSettingInternal(SettingId::WyseAttributeMode, WyseAttributeMode::Character);

    // The buffers are static and may hold output of an earlier terminal. They are emptied before
    // the hooks are installed.
    sent.clear();
    printed.clear();
    // Built after the settings are in place, so the emulator starts with the right terminal type.
    emulator_ = std::make_unique<Emulator>();
    emulator_->hooks.Transmit = [](std::string_view bytes) { sent += bytes; };
    emulator_->hooks.PrintCell = [](Cell cell) { printed += static_cast<char>(cell.character); };
  }

  Emulator* operator->() const { return emulator_.get(); }

  // Gives what the terminal answers.
  std::string Send(std::string_view bytes) {
    emulator_->ProcessInput(bytes);
    // Taking the text also empties the buffer, so the next call gives just what was added since.
    return std::exchange(sent, {});
  }

  // The page as text, with "|" between the rows and without the blanks at their ends and at its end.
  std::string Page() const {
    const Screen& screen = emulator_->screen;
    // WholeLines includes its last line, hence the minus 1.
    const TextRange page = WholeLines(screen.ScreenTopLine(), screen.ScreenTopLine() + screen.PageRows() - 1);
    const std::string text =
        RangeText(screen.Memory(), emulator_->translation, page, {.trimLines = true, .lineEnd = "|"});
    return std::string{base::TrimRight(text, "|")};
  }

  // Cells carry their attributes, so comparing these finds differences that Page doesn't show. Row
  // 2 of an 80-column screen starts at index 160.
  std::vector<Cell> PageCells() const {
    const Screen& screen = emulator_->screen;
    std::vector<Cell> cells(screen.Rows() * screen.Columns());
    for (int row = 0; row < screen.Rows(); ++row) {
      screen.Memory().Read(screen.LineAt(row), 0, std::span{cells}.subspan(row * screen.Columns(), screen.Columns()));
    }
    return cells;
  }

  Cell At(int row, int column) const { return emulator_->screen.CellAt(row, column); }
  char16_t GlyphAt(int row, int column) const { return emulator_->translation.CellToUnicode(At(row, column)); }

  // Static, so that hooks without captures, including those the tests install, can append to it.
  static inline std::string sent;
  static inline std::string printed;

 private:
  std::unique_ptr<Emulator> emulator_;
};

}  // namespace terminal
