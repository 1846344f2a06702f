/*
 * Holds the one selection of the terminal and the mouse drag that makes it. Positions are stored
 * with the discarded lines counted in, and CurrentSelection turns them back into present rows for
 * painting, copying and hit tests. A drag runs from TrackMouseSelection through
 * ExtendSelectionToMouse to EndMouseSelection, and selects between the anchor and the mouse.
 * SetSelection and CancelSelection also keep the HaveSelection setting in step and update the
 * terminal.
 */
#include "terminal/engine/window/selection.h"

#include "terminal/engine/emulator.h"
#include "terminal/engine/window/copy.h"
#include "terminal/engine/window/display_window.h"

namespace terminal {
namespace {

// A cell whose row counts the discarded lines too, so that it stays on its line.
struct FixedPosition {
  static FixedPosition Of(CellPosition cell) {
    return {cell.row + Engine().screen.Memory().DiscardedLines(), cell.column};
  }

  // Row 5 taken with 20 lines discarded is kept as 25; after 3 more are discarded it gives 2. Once
  // its line is gone it gives a default position.
  CellPosition Now() const {
    const int64_t index = row - Engine().screen.Memory().DiscardedLines();
    return index < 0 ? CellPosition{} : CellPosition{static_cast<int>(index), column};
  }

  int64_t row = 0;
  int column = 0;
};

// The end row is included, the end column is not.
struct Selection {
  FixedPosition start;
  FixedPosition end;
  bool rectangular = false;
  bool copied = false;
};

struct Drag {
  POINT start;
  bool rectangular;
  bool inSelection;  // it began there, and may carry the text away
  bool moved = false;
};

std::optional<Selection> selection;
FixedPosition anchor;  // the end of the selection that stays when it is extended
std::optional<Drag> drag;

// A rectangle orders its columns apart from its rows: corners at row 2, column 9 and row 5, column
// 3 span columns 3 up to but not including 10.
void SelectBetween(CellPosition a, CellPosition b, bool rectangular) {
  const auto [first, last] = std::minmax(a, b);
  if (rectangular)
    return SetSelection({first.row, std::min(a.column, b.column), last.row, std::max(a.column, b.column) + 1, true});
  SetSelection({first.row, first.column, last.row, last.column + 1});
}

bool IsSelected(CellPosition cell) {
  const auto range = CurrentSelection();
  const ColumnSpan span = range ? ColumnsInRange(Engine().screen.Memory(), *range, cell.row) : ColumnSpan{};
  return cell.column >= span.first && cell.column < span.end;
}

// Finds the word by its column in the line's text. In "cp old new", with letters as word
// characters, column 4 widens to 3 up to but not including 6. A character of class Other is a
// range of its own, and a blank or a point past the text gives nothing.
std::optional<TextRange> WordRange(POINT point) {
  const Emulator& engine = Engine();
  const auto [row, column] = PointToCell(point);
  const std::string line = RangeText(engine.screen.Memory(), engine.translation, WholeLines(row, row));
  if (column >= std::ssize(line) || CharClass(line[column]) == CharacterClass::Blank) return std::nullopt;
  TextRange word{row, column, row, column + 1};
  if (CharClass(line[column]) != CharacterClass::Word) return word;
  while (word.startColumn > 0 && CharClass(line[word.startColumn - 1]) == CharacterClass::Word) --word.startColumn;
  while (word.endColumn < std::ssize(line) && CharClass(line[word.endColumn]) == CharacterClass::Word) ++word.endColumn;
  return word;
}

}  // namespace

// The rows hold only until memory discards more lines, so ask again rather than keep the result.
std::optional<TextRange> CurrentSelection() {
  if (!selection) return std::nullopt;
  const CellPosition start = selection->start.Now();
  const CellPosition end = selection->end.Now();
  return TextRange{start.row, start.column, end.row, end.column, selection->rectangular};
}

void SetSelection(const TextRange& range) {
  selection = {FixedPosition::Of({range.startRow, range.startColumn}),
               FixedPosition::Of({range.endRow, range.endColumn}), range.rectangular};
  // During a drag the anchor has to stay where the button went down; a drag upwards makes the
  // selection start at the mouse instead.
  if (!drag) anchor = selection->start;
  SetSettingInternal(SettingId::HaveSelection, true);
  UpdateTerminal();
}

void CancelSelection() {
  if (!selection) return;
  selection.reset();
  SetSettingInternal(SettingId::HaveSelection, false);
  UpdateTerminal();
}

bool IsSelectionCopied() { return selection && selection->copied; }

void MarkSelectionCopied() {
  if (selection) selection->copied = true;
}

void SelectAllPage() {
  const Screen& screen = Engine().screen;
  const int top = screen.ScreenTopLine();
  SetSelection({top, 0, top + screen.PageRows() - 1, screen.Columns()});
}

void SelectAllVisible() {
  const Emulator& engine = Engine();
  const int top = engine.view.TopLine();
  const CellRect region = engine.screen.Margins();
  const bool onlyRegion = top == engine.screen.ScreenTopLine() && region.Height() < engine.screen.Rows();
  SetSelection({onlyRegion ? top + region.top : top, 0, top + (onlyRegion ? region.bottom : engine.view.Rows() - 1),
                engine.screen.Columns()});
}

void SelectWordAtCursor(POINT point) {
  const auto word = WordRange(point);
  word ? SetSelection(*word) : CancelSelection();
}

std::string WordAt(POINT point) {
  const auto word = WordRange(point);
  return word ? RangeText(Engine().screen.Memory(), Engine().translation, *word) : "";
}

void TrackMouseSelection(POINT start, bool extend, bool rectangular) {
  const CellPosition cell = PointToCell(start);
  if (extend && selection) {
    // Counts as moved already, so that a mere click extends. The shape comes from the existing
    // selection, not from the argument.
    drag = Drag{start, selection->rectangular, false, true};
    return ExtendSelectionToMouse(start);
  }
  drag = Drag{start, rectangular, Display().DragSelection && IsSelected(cell)};
  anchor = FixedPosition::Of(cell);
  // A press inside the selection keeps it for now, as it may become a drag out; EndMouseSelection
  // cancels it if that did not happen.
  if (!drag->inSelection) CancelSelection();
}

bool IsTrackingMouseSelection() { return drag.has_value(); }

// A click selects nothing, even when the hand shakes a little.
void ExtendSelectionToMouse(POINT point) {
  if (!drag) return;
  drag->moved = drag->moved || std::abs(point.x - drag->start.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(point.y - drag->start.y) > GetSystemMetrics(SM_CYDRAG);
  if (!drag->moved) return;
  // The drag out ends with the button let go; one that went nowhere leaves nothing selected.
  if (std::exchange(drag->inSelection, false)) {
    // The flag is cleared before this call, so an EndMouseSelection that comes during it does not
    // cancel the selection.
    if (!Display().DragSelection()) CancelSelection();
    return drag.reset();
  }
  if (drag) SelectBetween(anchor.Now(), PointToCell(point), drag->rectangular);
}

void EndMouseSelection() {
  if (drag && drag->inSelection) CancelSelection();
  drag.reset();
}

std::string SelectionToText() {
  const auto range = CurrentSelection();
  return range ? RangeText(Engine().screen.Memory(), Engine().translation, *range, {.trimLines = true}) : "";
}

// The order decides: blanks come first, and the exclusive list wins over the inclusive one.
CharacterClass CharClass(char character) {
  const auto lists = [=](SettingId id) { return CurrentSettings().Text(id).find(character) != std::string::npos; };
  if (character == ' ' || character == '\t' || character == '\0') return CharacterClass::Blank;
  if (lists(SettingId::WordBoundaryExclusive)) return CharacterClass::Other;
  // The cast matters where char is signed: byte 0xA1 would be -95 and fall below '~'.
  const bool partOfPair = IsSettingOn(SettingId::DoubleByteInUse) && static_cast<uint8_t>(character) > '~';
  const bool word =
      lists(SettingId::WordBoundaryInclusive) || character == '_' || partOfPair || IsCharAlphaNumericA(character);
  return word ? CharacterClass::Word : CharacterClass::Other;
}

}  // namespace terminal
