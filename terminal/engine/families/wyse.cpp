// How the Wyse terminals keep their screen.
#include "terminal/engine/families/wyse.h"

namespace terminal {
namespace {

// The attributes that a field governs. Painting replaces just these, so the protection of a cell
// survives.
constexpr CellAttributes kLook = attribute::kVideo | attribute::kInvisible | attribute::kDim;
constexpr char kStartOfText = '\002';
constexpr char kEndOfText = '\003';

// The primary and the secondary set each name a font bank. The odd banks hold the upper half of the host's set.
bool ShowsUpperHalf() {
  return GetSetting(IsSettingOn(SettingId::WyseLineDrawing) ? SettingId::WyseSecondaryCharset
                                                            : SettingId::WysePrimaryCharset) %
             2 !=
         0;
}

}  // namespace

// The bits combine and the rest of the code is ignored: "4" (0x34) is reverse, "p" (0x70) is dim,
// and "t" (0x74) is both.
CellAttributes WyseLook(char code) {
  constexpr std::pair<int, CellAttributes> kBits[] = {{0x01, attribute::kInvisible},
                                                      {0x02, attribute::kBlink},
                                                      {0x04, attribute::kReverse},
                                                      {0x08, attribute::kUnderline},
                                                      {0x40, attribute::kDim}};
  CellAttributes look = 0;
  for (const auto& [bit, flag] : kBits) look |= (code & bit) != 0 ? flag : 0;
  return look;
}

std::span<const std::string_view> Wyse::PrinterControllerEnds() const {
  static constexpr std::string_view kEnds[] = {"\024"};
  return kEnds;
}

void Wyse::Reset() {
  graphics = false;
  terminal.protectedLook = attribute::kDim;
  SetSettingInternal(SettingId::WyseLineDrawing, false);
}

// The conversation state of a terminal just switched on; what the screen holds stays, protected or not.
void Wyse::SoftReset() {
  // With protect mode off, cells that are still marked as protected can be overwritten.
  for (const SettingId id :
       {SettingId::KeyboardLocked, SettingId::InsertMode, SettingId::WyseProtectMode, SettingId::WyseWriteProtect})
    terminal.Set(id, false);
  terminal.Set(SettingId::CursorVisible, true);
  terminal.ResetRendition();
  Reset();
}

// The Wyse 50 has no attributes of single characters.
bool Wyse::UsesFields() const {
  return IsModel50() || GetSettingAs<WyseAttributeMode>(SettingId::WyseAttributeMode) != WyseAttributeMode::Character;
}

// Each condition rules out a case in which Print must handle bytes singly: graphics, field looks,
// protected cells or the upper half.
bool Wyse::TakesTextRuns() const {
  return InGround() && !graphics && !UsesFields() && !IsProtecting() && !ShowsUpperHalf();
}

void Wyse::ParserStep(uint8_t byte) {
  CommandEmulation::ParserStep(byte);
  // A finished command may have left the cursor on a protected cell. While a command is still
  // being collected the cursor stays put.
  if (InGround()) SkipProtected(1);
}

void Wyse::Print(uint8_t byte) {
  if (graphics) return PutGraphic(byte);
  if (ShowsUpperHalf()) return Put(MakeCell(byte | ascii::kHighBit, CellClass::Host, terminal.AttributeWord()));
  const Glyph glyph = terminal.TakeGlyph(byte);
  // A lead byte only begins a character, so there is no cell to write yet.
  if (glyph.kind != Glyph::Kind::Lead) Put(glyph.cell);
}

void Wyse::PutGraphic(uint8_t key) {
  // The special graphics characters that draw like the keys "0" to "?".
  constexpr std::string_view kGraphics = "wmlktjxanuqaxvxa";
  // The remainder maps "0" (48) to index 0 and "?" (63) to 15, so "2" picks "l", the upper left
  // corner. Other keys repeat the pattern every sixteen codes.
  const int glyph = kGraphics[key % kGraphics.size()] - kFirstSpecialGraphic;
  Put(MakeCell(glyph, CellClass::Graphics, terminal.AttributeWord()));
}

Wyse::Place Wyse::Step(Place place, int direction) const {
  const int cells = screen.Rows() * screen.Columns();
  // Places are numbered in reading order and wrap at both ends. Adding the cell count keeps the
  // number from going negative: on 24 by 80, a step back from 0,0 gives 1919, the last cell.
  const int index = (place.row * screen.Columns() + place.column + direction + cells) % cells;
  return {index / screen.Columns(), index % screen.Columns()};
}

// With ANSI colors on, fields have no look of their own, so callers get 0.
CellAttributes Wyse::FieldLookAt(Place place) const {
  return terminal.colors.ansi ? 0 : screen.CellAt(place.row, place.column).attributes & kLook;
}

void Wyse::Put(Cell cell) {
  SkipProtected(1);
  const Place place = CursorPlace();
  // Still protected after the skip means that every cell is, and the character is dropped.
  if (IsProtecting() && IsProtectedAt(place)) return;
  if (UsesFields()) {
    // Overwriting a marker lets the field before it run on.
    if (screen.CellAt(place.row, place.column).Class() == CellClass::FieldMarker) {
      // The marker has to go before painting, because PaintField would stop at it immediately.
      // Cell 0,0 has no field before it and gets the plain look.
      screen.Fill({place.row, place.column, place.row, place.column}, Cell{});
      PaintField(place, place == Place{} ? 0 : FieldLookAt(Step(place, -1)));
    }
    cell.attributes |= FieldLookAt(place);
  }
  screen.PutCell(cell);
  SkipProtected(1);
}

// A field of the Wyse 50 ends at the next marker, one of the Wyse 60 where the look changes.
void Wyse::PaintField(Place from, CellAttributes look) {
  const bool toEndOfLine = GetSettingAs<WyseAttributeMode>(SettingId::WyseAttributeMode) == WyseAttributeMode::Line;
  // Read before any cell changes, since the end of a Wyse 60 field is found by comparing with this
  // look. If cells 10 to 29 are plain and cell 30 is reverse, painting from 10 stops after 29.
  const CellAttributes before = FieldLookAt(from);
  bool ended = false;
  for (int row = from.row; row <= (toEndOfLine ? from.row : screen.Rows() - 1) && !ended; ++row) {
    screen.ChangeCells({row, row == from.row ? from.column : 0, row, screen.Columns() - 1}, [&](Cell& cell) {
      // Once set, the flag spares the remaining cells of the row and also ends the loop over the
      // rows.
      ended = ended || (IsModel50() ? cell.Class() == CellClass::FieldMarker : (cell.attributes & kLook) != before);
      if (!ended) cell.attributes = (cell.attributes & ~kLook) | look;
    });
  }
}

void Wyse::SetAttribute(CellAttributes look) {
  if (!UsesFields()) {
    // Clearing first makes a new code replace the former look instead of adding to it.
    terminal.SetRenditionFlag(kLook, false);
    return terminal.SetRenditionFlag(look, true);
  }
  if (terminal.colors.ansi) look = 0;
  if (!IsModel50()) return PaintField(CursorPlace(), look);
  // Painting starts behind the marker's cell and comes first, since writing the marker moves the
  // cursor. From the last cell the step would wrap and repaint the top of the screen.
  if (CursorPlace() != LastPlace()) PaintField(Step(CursorPlace(), 1), look);
  screen.PutCell(MakeCell(' ', CellClass::FieldMarker, look | attribute::kProtected));
}

void Wyse::SkipProtected(int direction) {
  if (!IsProtecting()) return;
  Place place = CursorPlace();
  // The count ends the search on a screen without unprotected cells; the cursor is then back where
  // it began.
  for (int left = screen.Rows() * screen.Columns(); left > 0 && IsProtectedAt(place); --left)
    place = Step(place, direction);
  screen.MoveTo(place.row, place.column);
}

void Wyse::TabToField(int direction) {
  if (!IsProtecting()) return terminal.Tab(direction);
  Place place = CursorPlace();
  for (int left = screen.Rows() * screen.Columns(); left > 0; --left) {
    // Stepping before testing makes a tab leave a field whose first cell holds the cursor. A field
    // starts at an unprotected cell that follows a protected one, or at 0,0.
    place = Step(place, direction);
    if (!IsProtectedAt(place) && (place == Place{} || IsProtectedAt(Step(place, -1)))) break;
  }
  screen.MoveTo(place.row, place.column);
}

Wyse::Place Wyse::EndOfField() const {
  Place end = CursorPlace();
  while (end.column < screen.Columns() - 1 && !(IsProtecting() && IsProtectedAt(Step(end, 1)))) ++end.column;
  return end;
}

void Wyse::Clear(Place from, Place to, Cell filler) {
  const bool protecting = IsProtecting();
  // The cleared cells still belong to the field that reaches them, so they take the look of the
  // cell before.
  CellAttributes look = UsesFields() && from != Place{} ? FieldLookAt(Step(from, -1)) : 0;
  for (int row = from.row; row <= to.row; ++row) {
    // The area runs in reading order: from 2,10 to 4,5 it covers the end of row 2, all of row 3
    // and columns 0 to 5 of row 4.
    const CellRect area{row, row == from.row ? from.column : 0, row, row == to.row ? to.column : screen.Columns() - 1};
    if (!protecting && filler == Cell{} && look == 0) {
      screen.Erase(area);
      continue;
    }
    screen.ChangeCells(area, [&](Cell& cell) {
      if (protecting && cell.IsProtected()) return;
      // Between protected cells there may be several fields, so each cell keeps its own look.
      if (protecting && UsesFields()) look = cell.attributes & kLook;
      cell = {filler.character, static_cast<CellAttributes>(filler.attributes | look)};
    });
  }
}

void Wyse::ClearScreen(Cell filler) {
  // Both modes go off before the clearing, which therefore takes protected cells too.
  terminal.Set(SettingId::WyseProtectMode, false);
  terminal.Set(SettingId::WyseWriteProtect, false);
  ClearAndHome();
  if (filler != Cell{}) screen.Fill(screen.Bounds(), filler);
}

void Wyse::ShiftField(int count) {
  // Bounding the shift by EndOfField keeps the protected cells behind the field in place.
  screen.ShiftColumns({screen.Row(), screen.Column(), screen.Row(), EndOfField().column}, count);
}

// A protected field is either framed by the sequences that would write it, or replaced by FS.
std::string Wyse::TextOfRow(int row, int first, int last, bool withProtected) const {
  std::string text;
  bool inProtected = false;
  for (int column = first; column <= last; ++column) {
    const Cell cell = screen.CellAt(row, column);
    const bool isProtected = IsProtecting() && cell.IsProtected();
    // Protected "Name:" followed by "Bob" becomes ESC ) Name: ESC ( Bob, or FS Bob without the
    // protected text. One FS stands for a whole run.
    if (isProtected && !inProtected) text += withProtected ? "\033)" : "\034";
    if (!isProtected && inProtected && withProtected) text += "\033(";
    inProtected = isProtected;
    // Cells with character 0 add nothing, while graphics and markers are sent as blanks.
    if (cell.character == 0 || (isProtected && !withProtected)) continue;
    text += cell.Class() == CellClass::Host ? static_cast<char>(cell.character) : ' ';
  }
  // A run that reaches the end of the row is closed here, because the next row starts afresh.
  return inProtected && withProtected ? text + "\033(" : text;
}

void Wyse::Send(Place from, Place to, bool withProtected) {
  // Rows "AB" and "CD" go out as AB US CD CR, or else as AB CR LF CD ETX.
  const bool usCr = GetSettingAs<WyseBlockTerminator>(SettingId::WyseBlockTerminator) == WyseBlockTerminator::UsCr;
  std::string block;
  for (int row = from.row; row <= to.row; ++row) {
    block += TextOfRow(row, row == from.row ? from.column : 0, row == to.row ? to.column : screen.Columns() - 1,
                       withProtected);
    if (row < to.row) block += usCr ? "\037" : "\r\n";
  }
  terminal.hooks.Transmit(block + (usCr ? '\r' : kEndOfText));
}

// A message lies between the STX mark before the cursor and the ETX mark after that.
void Wyse::SendMessage(bool withProtected) {
  const auto isMark = [this](Place place, char mark) {
    const Cell cell = screen.CellAt(place.row, place.column);
    // Only a cell of class Control counts as a mark, not a host character with the same number.
    return cell.Class() == CellClass::Control && cell.character == mark;
  };
  Place from = CursorPlace();
  while (from != Place{} && !isMark(Step(from, -1), kStartOfText)) from = Step(from, -1);
  // The search starts at the beginning of the message, not at the cursor. Without marks it runs
  // from the first cell to the last, and the whole screen is sent.
  Place to = from;
  while (to != LastPlace() && !isMark(Step(to, 1), kEndOfText)) to = Step(to, 1);
  Send(from, to, withProtected);
}

}  // namespace terminal
