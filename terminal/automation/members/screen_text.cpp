// Members that read the text of display memory, search it, and move text through the clipboard.
#include <algorithm>

#include "base/bytes.h"
#include "base/win/clipboard.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/automation/object/host_matcher.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/engine/window/copy.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/executor.h"
#include "terminal/services/app_windows.h"

namespace terminal::automation {
namespace {

// Bits of the Options of GetText and FindText.
enum TextOption : int {
  kRawCharacters = 1,
  kIgnoreCase = 16,
  kStreamRange = 256,
  kRectangularRange = 512,
};

// What Clear wipes.
enum class ClearWhat { Screen = 16, Display = 32, All = 64 };

// The attribute bits that CharacterAttributes answers.
constexpr int kShownAttributes = 0xF;

// Rows that scripts give count from the top of the screen while the rows are screen-relative; display memory counts
// from the top of the scrollback.
int ScreenTopLine() { return Engine().screen.ScreenTopLine(); }
bool ScreenRelative() { return Session().screenRelativeRows; }
int ToMemoryRow(int scriptRow) { return ScreenRelative() ? scriptRow + ScreenTopLine() : scriptRow; }
int ToScriptRow(int memoryRow) { return ScreenRelative() ? memoryRow - ScreenTopLine() : memoryRow; }
int DisplayColumns() { return GetSetting(SettingId::DisplayColumns); }
int LastMemoryRow() { return Engine().screen.Memory().LineCount() - 1; }

// A row's cells as display memory holds them, in the host's character set.
std::string RowText(int row, int firstColumn) {
  const TextRange range{row, firstColumn, row, DisplayColumns()};
  return RangeText(Engine().screen.Memory(), Engine().translation, range, {.mapCharacters = false});
}

std::string Upper(std::string text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Blanks at the end of a line go; those at the very end of the text stay.
std::string DropBlanksBeforeLineEnds(std::string text) {
  for (size_t end = text.find('\r'); end != std::string::npos; end = text.find('\r', end + 1)) {
    size_t start = end;
    while (start > 0 && text[start - 1] == ' ') --start;
    text.erase(start, end - start);
    end = start;
  }
  return text;
}

void GetText(Call& call) {
  const auto options = OptionalInteger(call, 4, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  constexpr int kKnown = kRawCharacters | kStreamRange | kRectangularRange;
  if ((*options & ~kKnown) || (*options & (kStreamRange | kRectangularRange)) == (kStreamRange | kRectangularRange))
    return call.Raise(AutomationError::InvalidArgument);
  const int startRow = ToMemoryRow(call.Integer(0));
  const int startColumn = call.Integer(1);
  const int endRow = ToMemoryRow(call.Integer(2));
  const int endColumn = call.Integer(3);
  const int columns = DisplayColumns();
  if (startRow < 0 || endRow < 0 || startColumn < 0 || startColumn > columns || endColumn < -1 || endColumn > columns)
    return call.Raise(AutomationError::InvalidArgument);
  if (endRow < startRow || (endRow == startRow && endColumn < startColumn)) return call.ReturnText({});
  const TextRange range{startRow, startColumn, endRow, endColumn + 1, (*options & kRectangularRange) != 0};
  call.ReturnText(DropBlanksBeforeLineEnds(RangeText(Engine().screen.Memory(), Engine().translation, range,
                                                     {.mapCharacters = !(*options & kRawCharacters)})));
}

void FindText(Call& call) {
  call.Object().found.reset();
  const auto options = OptionalInteger(call, 3, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options & ~(kRawCharacters | kIgnoreCase)) return call.Raise(AutomationError::InvalidArgument);
  const std::string wanted = call.Text(0);
  if (wanted.empty()) return call.ReturnInteger(0);
  // A row above display memory starts the search at its top; without screen-relative rows it is refused.
  const int givenRow = ToMemoryRow(call.Integer(1));
  if (givenRow < 0 && !ScreenRelative()) return call.Raise(AutomationError::InvalidArgument);
  const int startRow = std::max(givenRow, 0);
  const int startColumn = call.Integer(2);
  if (startColumn < 0 || startColumn > DisplayColumns()) return call.Raise(AutomationError::InvalidArgument);

  // The search is made in the host's character set, in which display memory holds its cells; raw, the text is taken
  // as it is.
  const bool ignoreCase = *options & kIgnoreCase;
  const std::string pattern = ignoreCase ? Upper(wanted) : wanted;
  HostMatcher matcher(*options & kRawCharacters ? pattern : HostTextOfWanted(pattern));
  struct Place {
    int row;
    int column;
  };
  // Where each byte fed lately came from, so that a match reports its own first byte.
  std::vector<Place> fed;
  for (int row = startRow; row <= LastMemoryRow(); ++row) {
    const int first = row == startRow ? startColumn : 0;
    std::string text = RowText(row, first) + "\r\n";
    if (ignoreCase) text = Upper(std::move(text));
    for (size_t i = 0; i < text.size(); ++i) {
      fed.push_back({row, first + static_cast<int>(i)});
      if (matcher.Feed(text[i]) != HostMatcher::Step::Complete) continue;
      const Place start = fed[fed.size() - matcher.Length()];
      call.Object().found = ApplicationObject::Found{ToScriptRow(start.row), start.column};
      return call.ReturnBool(true);
    }
    // No match spans more than the wanted text's length.
    if (fed.size() > matcher.Length()) fed.erase(fed.begin(), fed.end() - static_cast<long>(matcher.Length()));
  }
  call.ReturnInteger(0);
}

void ReadFoundRow(Call& call) {
  if (!call.Object().found) {
    call.Raise(AutomationError::NothingFound);
    return call.ReturnInteger(-1);
  }
  call.ReturnInteger(call.Object().found->row);
}

void ReadFoundColumn(Call& call) {
  if (!call.Object().found) {
    call.Raise(AutomationError::NothingFound);
    return call.ReturnInteger(-1);
  }
  call.ReturnInteger(call.Object().found->column);
}

// The cell under the last mouse position that the terminal window saw.
CellPosition MouseCell() { return PointToCell(LastMousePosition()); }

void ReadMouseRow(Call& call) { call.ReturnInteger(ToScriptRow(MouseCell().row)); }
void ReadMouseColumn(Call& call) { call.ReturnInteger(MouseCell().column); }

void ReadCursorRow(Call& call) { call.ReturnInteger(ToScriptRow(Engine().screen.PageCursor().row + ScreenTopLine())); }
void ReadCursorColumn(Call& call) { call.ReturnInteger(Engine().screen.PageCursor().column); }
void ReadScreenTopRow(Call& call) { call.ReturnInteger(ScreenRelative() ? 0 : ScreenTopLine()); }
void ReadDisplayMemoryTopRow(Call& call) { call.ReturnInteger(ScreenRelative() ? -ScreenTopLine() : 0); }

// Without a selection these raise and answer -1.
std::optional<TextRange> SelectionOrRaise(Call& call) {
  auto selection = CurrentSelection();
  if (!selection) {
    call.Raise(AutomationError::NoSelection);
    call.ReturnInteger(-1);
  }
  return selection;
}

void ReadSelectionStartRow(Call& call) {
  if (const auto range = SelectionOrRaise(call)) call.ReturnInteger(ToScriptRow(range->startRow));
}
void ReadSelectionEndRow(Call& call) {
  if (const auto range = SelectionOrRaise(call)) call.ReturnInteger(ToScriptRow(range->endRow));
}
void ReadSelectionStartColumn(Call& call) {
  if (const auto range = SelectionOrRaise(call)) call.ReturnInteger(range->startColumn);
}
void ReadSelectionEndColumn(Call& call) {
  if (const auto range = SelectionOrRaise(call)) call.ReturnInteger(range->endColumn - 1);
}

// What SelectionType answers.
enum SelectionKind : int { kNoSelection = 0, kStreamSelection = 256, kRectangularSelection = 512 };

void ReadSelectionType(Call& call) {
  const auto range = CurrentSelection();
  call.ReturnInteger(!range ? kNoSelection : range->rectangular ? kRectangularSelection : kStreamSelection);
}

void CharacterAttributes(Call& call) {
  const int row = ToMemoryRow(call.Integer(0));
  const int column = call.Integer(1);
  if (row < 0 || column < 0 || column > DisplayColumns() - 1) {
    call.Raise(AutomationError::InvalidArgument);
    return call.ReturnInteger(-1);
  }
  if (row > LastMemoryRow()) return call.ReturnInteger(-1);
  const DisplayMemory& memory = Engine().screen.Memory();
  const LineHandle line = memory.GetLineHandle(row);
  if (column >= memory.Length(line)) return call.ReturnInteger(-1);
  if (column >= memory.AttributeLength(line)) return call.ReturnInteger(0);
  int attributes = 0;
  ForEachLineInRange(memory, {row, column, row, column + 1}, [&](const RangeLine& found) {
    if (!found.cells.empty()) attributes = found.cells.front().attributes & kShownAttributes;
  });
  call.ReturnInteger(attributes);
}

void Clear(Call& call) {
  CommandId command{};
  switch (static_cast<ClearWhat>(call.Integer(0))) {
    case ClearWhat::Screen:
      command = CommandId::CopyAndPaste;  // the command that the shell runs for this choice
      break;
    case ClearWhat::Display:
      command = CommandId::EditClearDisplay;
      break;
    case ClearWhat::All:
      command = CommandId::EditClearAll;
      break;
    default:
      return call.Raise(AutomationError::InvalidArgument);
  }
  RunCommandForScript(call, command);
}

void GetClipboardText(Call& call) {
  if (!IsClipboardFormatAvailable(CF_TEXT)) return call.ReturnText({});
  const auto text = win::ClipboardText(MainWindow());
  if (!text) return call.Raise(AutomationError::OperationFailed);
  call.ReturnText(*text);
}

// Puts a text on the clipboard as its only content; 0, or the error to raise.
int PutClipboardText(const std::string& text) {
  win::GlobalMemory block;
  if (!text.empty()) {
    block = win::CopyToGlobal(base::AsBytes({text.c_str(), text.size() + 1}), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!block) return static_cast<int>(AutomationError::OutOfMemory);
  }
  const win::Clipboard clipboard{MainWindow()};
  if (!clipboard) return static_cast<int>(AutomationError::OperationFailed);
  EmptyClipboard();
  if (block && SetClipboardData(CF_TEXT, block.Get())) block.Release();
  return 0;
}

void SetClipboardText(Call& call) {
  const std::string text = call.Row().member == Member::SetClipboardText ? call.Text(0) : std::string{};
  if (text.empty()) {
    if (OpenClipboard(MainWindow())) {
      EmptyClipboard();
      CloseClipboard();
    }
    return;
  }
  if (const int error = PutClipboardText(text)) call.Raise(error);
}

void Paste(Call& call) { RunCommandForScript(call, CommandId::EditPaste); }

void SelectText(Call& call) {
  const auto type = OptionalInteger(call, 4, kStreamRange);
  if (!type) return call.Raise(AutomationError::TypeMismatch);
  const int startRow = ToMemoryRow(call.Integer(0));
  const int startColumn = call.Integer(1);
  const int endRow = ToMemoryRow(call.Integer(2));
  const int endColumn = call.Integer(3);
  const int columns = DisplayColumns();
  if (startRow < 0 || endRow < 0 || startColumn < 0 || endColumn < 0 || startColumn >= columns ||
      endColumn >= columns || (*type != kStreamRange && *type != kRectangularRange))
    return call.Raise(AutomationError::InvalidArgument);
  CancelSelection();
  if (endRow < startRow || (endRow == startRow && endColumn < startColumn)) return SetScreenHold(false);
  SetSelection({startRow, startColumn, endRow, endColumn + 1, *type == kRectangularRange});
}

// What Copy takes, and in which form.
enum class CopyWhat { Selection = 16, Screen = 32, All = 64 };
enum CopyFormat : int { kPlainFormat = 1024, kTableFormat = 2048, kRichFormat = 4096 };

// The rows of the screen, and of all display memory, as Copy names them: from the first row to the screen's top row
// plus the number of display rows, every column.
TextRange CopiedRange(CopyWhat what) {
  const int first = what == CopyWhat::Screen ? ScreenTopLine() : 0;
  const int last = ScreenTopLine() + GetSetting(SettingId::DisplayRows);
  return {first, 0, last, DisplayColumns() + 1};
}

void Copy(Call& call) {
  const auto format = OptionalInteger(call, 1, kPlainFormat);
  if (!format) return call.Raise(AutomationError::TypeMismatch);
  if (*format != kPlainFormat && *format != kTableFormat && *format != kRichFormat)
    return call.Raise(AutomationError::InvalidArgument);
  const auto what = static_cast<CopyWhat>(call.Integer(0));
  if (what != CopyWhat::Selection && what != CopyWhat::Screen && what != CopyWhat::All)
    return call.Raise(AutomationError::InvalidArgument);
  // Rich text goes through the shell's copy, which puts the plain text beside it.
  // Without a selection the shell's copy does nothing, and nothing is raised; a clipboard that cannot be had is.
  if (*format == kRichFormat) {
    if (what == CopyWhat::Selection && !CurrentSelection()) return;
    const bool copied = what == CopyWhat::Selection ? CopySelection(CopyForm::RichText)
                                                    : CopyRange(CopiedRange(what), CopyForm::RichText);
    if (!copied) call.Raise(AutomationError::OperationFailed);
    return;
  }
  TextRange range{};
  if (what == CopyWhat::Selection) {
    const auto selection = CurrentSelection();
    // Without a selection the clipboard is emptied.
    if (!selection) return SetClipboardText(call);
    range = *selection;
  } else {
    range = CopiedRange(what);
  }
  // The lines keep their blanks; the table form finds its columns in them.
  std::string text = RangeText(Engine().screen.Memory(), Engine().translation, range, {.mapCharacters = true});
  if (*format == kTableFormat) text = PasteAsTable(text);
  if (PutClipboardText(text) != 0) call.Raise(AutomationError::OperationFailed);
}

constexpr MemberBinding kBindings[] = {
    {Member::GetText, GetText},
    {Member::FindText, FindText},
    {Member::FoundTextRow, ReadFoundRow},
    {Member::FoundTextColumn, ReadFoundColumn},
    {Member::FoundRow, ReadFoundRow},
    {Member::FoundColumn, ReadFoundColumn},
    {Member::CursorRow, ReadCursorRow},
    {Member::MouseRow, ReadMouseRow},
    {Member::MouseColumn, ReadMouseColumn},
    {Member::CursorColumn, ReadCursorColumn},
    {Member::ScreenTopRow, ReadScreenTopRow},
    {Member::DisplayMemoryTopRow, ReadDisplayMemoryTopRow},
    {Member::CharacterAttributes, CharacterAttributes},
    {Member::SelectionStartRow, ReadSelectionStartRow},
    {Member::SelectionEndRow, ReadSelectionEndRow},
    {Member::SelectionStartColumn, ReadSelectionStartColumn},
    {Member::SelectionEndColumn, ReadSelectionEndColumn},
    {Member::SelectionType, ReadSelectionType},
    {Member::Clear, Clear},
    {Member::GetClipboardText, GetClipboardText},
    {Member::SetClipboardText, SetClipboardText},
    {Member::Paste, Paste},
    {Member::SelectText, SelectText},
    {Member::Copy, Copy},
};

}  // namespace

void BindScreenTextMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
