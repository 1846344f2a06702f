#include "terminal/input/printing/print_commands.h"

#include <algorithm>
#include <array>
#include <span>

#include "terminal/common/periphery_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/engine/window/bell.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/printing/page_printer.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/input/printing/printer_selection.h"

namespace terminal {
namespace {

using S = SettingId;

constexpr size_t kTextFileBlock = 80;

std::string& LastTextFile() {
  static std::string name;
  return name;
}

void PrintCharCallback(uint8_t ch, CellAttributes attr) { PrintChar(ch, attr); }
void PrintCellCallback(uint8_t ch, CellAttributes attr) { PrintCell(ch, attr); }

PrintLineSize SizeOf(LineSize size) {
  switch (size) {
    case LineSize::DoubleTop:
      return PrintLineSize::Hidden;
    case LineSize::DoubleBottom:
      return PrintLineSize::DoubleHeight;
    case LineSize::DoubleWidth:
      return PrintLineSize::DoubleWidth;
    default:
      return PrintLineSize::Normal;
  }
}

// The control pictures of the soft-font class print as line drawing.
Cell PrintableCell(Cell cell) {
  if (cell.Class() == CellClass::Control && cell.character < 0x20) {
    constexpr std::pair<uint8_t, uint8_t> kPictures[] = {{9, 3}, {10, 6}, {11, 10}, {12, 4}, {13, 5}, {26, 0x52}};
    for (const auto& [control, drawing] : kPictures)
      if (cell.character == control) return MakeCell(drawing, CellClass::Graphics, cell.attributes & attribute::kVideo);
  }
  if (cell.Class() == CellClass::Host && cell.character == 0) cell.character = ' ';
  return cell;
}

void PrintCells(std::span<const Cell> cells, PrintCallback callback) {
  for (const Cell& raw : cells) {
    const Cell cell = PrintableCell(raw);
    callback(cell.character, cell.attributes);
  }
}

void PrintLines(int first, int last, PrintCallback callback) {
  const DisplayMemory& memory = Engine().screen.Memory();
  ForEachLineInRange(memory, WholeLines(first, last), [&](const RangeLine& line) {
    SetPrintLineMode(SizeOf(line.size));
    PrintCells(line.cells, callback);
    callback(ascii::kCr, 0);
    callback(ascii::kLf, 0);
  });
}

void Record(std::string_view statement) {
  if (Scripts().IsRecording()) Scripts().RecordStatement(statement);
}

void PrintScreenWith(PrintCallback callback) {
  SetSetting(S::TemporaryToDevice, GetSetting(S::ToExternalDevice));
  ForEachScreenLine(callback);
}

void PrintScreenChars() { PrintScreenWith(PrintCharCallback); }

}  // namespace

void ForEachLine(PrintCallback callback) {
  const int count = Engine().screen.Memory().LineCount();
  if (count > 0) PrintLines(0, count - 1, callback);
}

void ForEachScreenLine(PrintCallback callback) {
  const Emulator& engine = Engine();
  const int top = engine.view.TopLine();
  if (top == engine.screen.ScreenTopLine() && IsSettingOn(S::PrintScrollingRegion)) {
    PrintLines(top + GetSetting(S::TopMargin) - 1, top + GetSetting(S::BottomMargin) - 1, callback);
  } else {
    PrintLines(top, top + GetSetting(S::DisplayRows) - 1, callback);
  }
}

void ForEachSelectionLine(PrintCallback callback) {
  const auto selection = CurrentSelection();
  if (!selection) return;
  const DisplayMemory& memory = Engine().screen.Memory();
  const bool oneLine = selection->startRow == selection->endRow;
  bool edgeLineBreak = oneLine && selection->endColumn == GetSetting(S::DisplayColumns);
  ForEachLineInRange(memory, *selection, [&](const RangeLine& line) {
    SetPrintLineMode(SizeOf(line.size));
    // The page places the cells where they stand on the screen: the first line, or every line of a block.
    PrintState& p = Printing();
    p.selectionFirstColumn = line.row == selection->startRow || selection->rectangular ? line.firstColumn : 0;
    PrintCells(line.cells, callback);
    if (!oneLine && line.row != selection->endRow) {
      callback(ascii::kCr, 0);
      callback(ascii::kLf, 0);
    }
  });
  if (!oneLine || edgeLineBreak) {
    callback(ascii::kCr, 0);
    callback(ascii::kLf, 0);
    edgeLineBreak = false;
  }
}

void PrintAllCommand() {
  Record("Print vcAll");
  ForEachLine(PrintCharCallback);
  PrintFormFeed();
  ClosePrinterOutput(false);
}

void PrintScreenCommand() {
  Record("Print vcScreen");
  PrintScreenChars();
  PrintFormFeed();
  ClosePrinterOutput(false);
}

void PrintSelectionCommand() {
  PrintState& p = Printing();
  if (CurrentSelection()) {
    p.selectionPrint = true;
    ForEachSelectionLine(PrintCharCallback);
    Record("Print vcSelection");
  }
  PrintFormFeed();
  if (!(p.lineCount > 0 && IsSettingOn(S::ClosePrinterManually))) ClosePrinterOutput(false);
  p.selectionPrint = false;
}

void PrintScreenFromHost() {
  PrintScreenWith(PrintCellCallback);
  if (IsSettingOn(S::ToPrinter)) {
    PrintFormFeed();
    ClosePrinterOutput(false);
  }
}

void PrintSelectionCells() {
  if (CurrentSelection()) ForEachSelectionLine(PrintCellCallback);
  if (IsSettingOn(S::ToPrinter)) {
    PrintFormFeed();
    ClosePrinterOutput(false);
  }
}

namespace {

// The selection into a text file that the user names; without a selection there is nothing to save.
void SaveSelectionCommand() {
  if (!CurrentSelection()) return TerminalBeep();
  SaveDisplayToFile({}, {}, OpenFlag::AskName | OpenFlag::ReportErrors | OpenFlag::AskBeforeReplacing);
}

}  // namespace

void SaveDisplayToChannel() { ForEachLine(SaveDisplayChar); }

bool SaveDisplayToFile(const std::string& name, const std::string& folder, OpenFlags flags) {
  if (!OpenChannel(kTextChannel, ChannelKind::TextFile, ChannelMode::Output, flags | OpenFlag::Buffered, name, folder))
    return false;
  if (CurrentSelection())
    ForEachSelectionLine(SaveDisplayChar);
  else
    SaveDisplayToChannel();
  CloseChannel(kTextChannel);
  return true;
}

bool PrintTextFile(const std::string& name, const std::string& folder) {
  if (!OpenChannel(kTextChannel, ChannelKind::TextFile, ChannelMode::Input, OpenFlag::Buffered | OpenFlag::ReportErrors,
                   name, folder))
    return false;
  LastTextFile() = name;
  const int spacesPerTab = std::max(1, GetSetting(S::SpacesPerTab));
  int column = 0;
  std::array<char, kTextFileBlock> block{};
  std::string run;
  for (size_t count; (count = ChannelRead(kTextChannel, block)) > 0;) {
    for (size_t i = 0; i < count; ++i) {
      const auto byte = static_cast<uint8_t>(block[i]);
      if (byte == ascii::kCr || byte == ascii::kLf) {
        PrintText(run);
        run.clear();
        PrintChar(ascii::kCr, 0);
        if (byte == ascii::kLf) PrintChar(ascii::kLf, 0);
        column = 0;
      } else if (byte == ascii::kHt) {
        PrintText(run);
        run.clear();
        PrintText(std::string(spacesPerTab - column % spacesPerTab, ' '));
        column = 0;
      } else {
        run += byte == 0 ? ' ' : static_cast<char>(byte);
        ++column;
      }
    }
    PrintText(run);
    run.clear();
  }
  CloseChannel(kTextChannel);
  PrintFormFeed();
  ClosePrinterOutput(false);
  return true;
}

void InstallPrinting() {
  EngineHooks& engine = Engine().hooks;
  engine.PrintCell = [](Cell cell) { PrintCell(cell.character, cell.attributes); };
  engine.PrintLineRange = [](const TextRange& lines) {
    ForEachLineInRange(Engine().screen.Memory(), lines, [&lines](const RangeLine& line) {
      if (line.row != lines.startRow) {
        PrintCell(ascii::kCr, 0);
        PrintCell(ascii::kLf, 0);
      }
      SetPrintLineMode(SizeOf(line.size));
      PrintCells(line.cells, PrintCellCallback);
    });
  };
  engine.PrintScreen = PrintScreenFromHost;
  engine.ClosePrinterOutput = [] { ClosePrinterOutput(false); };

  PeripheryHooks& periphery = Periphery();
  periphery.ClosePrinterOutput = ClosePrinterOutput;
  periphery.PrinterPageSizeChanged = SelectPrinterFont;
  periphery.PrinterChanged = [] {
    ClosePrintJobState();
    ValidatePrinterSelection();
    ApplyPrinterDevMode(false);
  };
  periphery.ValidatePrinterSelection = ValidatePrinterSelection;
  periphery.FreePrinterDevMode = FreePrinterDevMode;
  periphery.ValidatePrinterIfPending = ValidatePrinterIfPending;
  periphery.PrintText = [](std::string_view text) {
    // Line by line: a stop of the open job ends the text at the line where it stands.
    const auto stopped = [] {
      return IsSettingOn(S::PrinterOpen) && (Printing().cancelRequested || IsSettingOn(S::PrintJobFailed));
    };
    for (size_t start = 0; start < text.size() && !stopped();) {
      const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      PrintText(text.substr(start, end - start));
      start = end;
    }
    const bool failed = IsSettingOn(S::PrintJobFailed);
    ClosePrinterOutput(false);
    return !failed;
  };
  periphery.PrintTextFile = [](const std::string& path) { return PrintTextFile(path); };
  periphery.PrintAll = [] {
    Record("Print vcAll");
    ForEachLine(PrintCharCallback);
    PrintFormFeed();
    const bool failed = IsSettingOn(S::PrintJobFailed);
    ClosePrinterOutput(false);
    return !failed;
  };
  periphery.SetPrinterOrientation = [](int orientation) { SetPrinterOrientation(orientation); };
  InputUp().EndPrintJobOnClear = EndPrintJobOnClear;

  using Id = CommandId;
  SetCommandHandler(Id::FilePrint, [](CommandId) { ShowPrintDialog(); });
  SetCommandHandler(Id::FilePrintSetup, [](CommandId) { PrintSetupCommand(); });
  SetCommandHandler(Id::FileLogging, [](CommandId) { ShowPrinterLoggingDialog(); });
  SetCommandHandler(Id::FileSaveDisplayAs, [](CommandId) { SaveDisplayAsCommand(); });
  SetCommandHandler(Id::PageSetup, [](CommandId) { PageSetupCommand(); });
  SetCommandHandler(Id::FileClosePrinter, [](CommandId) { ClosePrinterOutput(true); });
  SetCommandHandler(Id::FileCloseDisk, [](CommandId) { ToggleLogFile(); });
  SetCommandHandler(Id::TogglePrintToDisk, [](CommandId) {
    ClosePrinterOutput(true);
    ToggleSetting(S::PrintToDisk);
  });
  SetCommandHandler(Id::VtPrintScreen, [](CommandId) { PrintScreenFromHost(); });
  SetCommandHandler(Id::PrintAll, [](CommandId) { PrintAllCommand(); });
  SetCommandHandler(Id::PrintSelection, [](CommandId) { PrintSelectionCells(); });
  SetCommandHandler(Id::SaveSelection, [](CommandId) { SaveSelectionCommand(); });
  SetCommandHandler(Id::PrintTextFile, [](CommandId) { PrintTextFile(LastTextFile()); });
}

}  // namespace terminal
