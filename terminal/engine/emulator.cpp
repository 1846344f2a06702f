// The emulator's life, and the operations that its emulations share.
#include "terminal/engine/emulator.h"

#include "terminal/engine/ascii.h"

namespace terminal {

// Carries out the operations that the families' parsers call on the shared terminal: printing
// text, moving by lines and tabs, printer output, saved cursors and replies to the host. A text
// byte becomes a glyph through the current character sets, takes on the current rendition and goes
// to the screen as a cell. Modes and designations are also settings, so changes to them are stored
// there as well as in the screen or the emulator.
TerminalFamily FamilyOf(TerminalType type) {
  switch (type) {
    case TerminalType::BbsAnsi:
    case TerminalType::ScoAnsi:
      return TerminalFamily::Ansi;
    case TerminalType::AddsVp2:
      return TerminalFamily::Adds;
    case TerminalType::Wyse50:
    case TerminalType::Wyse60:
      return TerminalFamily::Wyse;
    case TerminalType::Dg215:
      return TerminalFamily::DataGeneral;
    default:
      return TerminalFamily::Vt;
  }
}

// The constructor runs inside this static's initialization, so nothing it calls may call Engine()
// again.
Emulator& Engine() {
  static Emulator engine;
  return engine;
}

void Emulation::Print(uint8_t byte) { terminal.PrintByte(byte); }

Emulator::Emulator() {
  // Both callbacks hold this object's address, which stays valid because an Emulator can't be
  // copied.
  screen.onScroll = [this] { CountScroll(); };
  screen.onWrap = [this] { AutoPrintLine(ascii::kLf); };
  seen_.hostCharset = -1;  // so that the first look at the settings sets the character sets up
  Synchronize();
  SnapshotTerminalState();
}

Emulator::~Emulator() = default;

// Keeps the two words derived from the rendition in step with it, so a change to rendition_ must
// end here to reach new text and erased cells.
void Emulator::SetRendition(const Rendition& rendition) {
  rendition_ = rendition;
  attributeWord_ = colors.WordOf(rendition);
  screen.eraseAttributes = colors.EraseWordOf(rendition);
}

void Emulator::SetRenditionFlag(CellAttributes mask, bool on) {
  rendition_.Set(mask, on);
  SetRendition(rendition_);
}

// The slot's mark is overwritten too, so designating a set without the last argument clears it.
void Emulator::Designate(int slot, CharsetCode set, bool userPreferred) {
  Designations designations = seen_.designations;
  designations.slots[slot] = set;
  userPreferred_[slot] = userPreferred;
  StoreDesignations(designations);
}

int Emulator::CharsetSlotState(SettingId slot, int value) {
  const int index = static_cast<int>(slot) - static_cast<int>(SettingId::G0);
  // G0 to G3 give 0 to 3; a setting outside that range reads as unmarked and changes nothing.
  if (index < 0 || index >= kCharsetSlots) return 0;
  if (value != kReadSlotMark) userPreferred_[index] = value != 0;
  return userPreferred_[index];
}

void Emulator::InvokeLeft(int slot) { StoreDesignations({seen_.designations.slots, slot, seen_.designations.right}); }
void Emulator::InvokeRight(int slot) { StoreDesignations({seen_.designations.slots, seen_.designations.left, slot}); }

Glyph Emulator::TakeGlyph(uint8_t byte) {
  // 0 means no shift, so a single shift can't name slot 0.
  Glyph glyph = singleShift != 0 ? glyphs_.InSet(seen_.designations.slots[singleShift], byte) : glyphs_[byte];
  singleShift = 0;
  glyph.cell.attributes |= attributeWord_;
  return glyph;
}

void Emulator::PrintByte(uint8_t byte) {
  const Glyph glyph = TakeGlyph(byte);
  if (glyph.kind == Glyph::Kind::Lead) {
    // The first half of a double-byte character draws nothing yet, though it has already used up a
    // single shift.
    leadByte_ = glyph.cell.character;
  } else if (glyph.kind != Glyph::Kind::Control) {
    screen.PutCell(glyph.cell);
  }
}

void Emulator::SetMargins(CellRect margins) {
  screen.SetMargins(margins);
  PublishMargins();
}

void Emulator::SelectPage(int page) {
  screen.SelectDisplayPage(page);
  PublishMargins();
}

void Emulator::LineFeed(uint8_t control) {
  // Must come before Index, which may move the cursor or scroll, while the printed line is found
  // from the cursor's row.
  AutoPrintLine(control);
  screen.Index();
}

void Emulator::AutoPrintLine(uint8_t control) {
  if (!autoPrint_ || screen.IsStatusLineActive()) return;
  const int line = screen.ScreenTopLine() + screen.Row();
  hooks.PrintLineRange(WholeLines(line, line));
  hooks.PrintCell(Cell{ascii::kCr});
  hooks.PrintCell(Cell{control});
}

void Emulator::PrintLines(int first, int last) {
  hooks.PrintLineRange(WholeLines(first, last));
  hooks.PrintCell(Cell{ascii::kCr});
  hooks.PrintCell(Cell{ascii::kLf});
  hooks.ClosePrinterOutput();
}

void Emulator::PrintCursorLine() {
  const int line = screen.ScreenTopLine() + screen.PageCursor().row;
  PrintLines(line, line);
}

// A negative count goes backwards. The number of steps is capped at the column count, so a huge
// count from the host costs no more than one pass over the line.
void Emulator::Tab(int count) {
  const int leftLimit = screen.modes.origin ? screen.Margins().left : 0;
  int column = screen.Column();
  for (int i = std::min(std::abs(count), screen.Columns()); i > 0; --i) {
    column = count > 0 ? tabs.Next(column, screen.RightLimit()) : tabs.Previous(column, leftLimit);
  }
  if (column != screen.Column()) screen.MoveTo(screen.Row(), column);
}

SavedCursor Emulator::CaptureCursor() const {
  // Filled by position, so the values must keep the order of SavedCursor's members.
  return {screen.GetCursor(), rendition_, seen_.designations, userPreferred_, singleShift, screen.modes.origin};
}

// Stands in where no cursor was saved: members not set here keep their defaults, so origin mode is
// off and no single shift waits.
SavedCursor Emulator::InitSavedCursor() const {
  SavedCursor saved{.rendition = {0, colors.normal}, .designations = DefaultDesignations()};
  // Of a terminal just switched on, only G3 holds the user-preferred set as such; G2 holds the host's set by its own
  // name, and keeps it when the preference changes.
  constexpr int kPreferredSlot = 3;
  saved.userPreferred[kPreferredSlot] = saved.designations.slots[kPreferredSlot] == seen_.environment.host;
  return saved;
}

void Emulator::ApplyCursor(const SavedCursor& saved) {
  screen.modes.origin = saved.origin;
  // The mode lives both in the screen and in the settings, and the two must agree.
  SetSettingInternal(SettingId::OriginMode, saved.origin);
  screen.RestoreCursor(saved.cursor);
  SetRendition(saved.rendition);
  userPreferred_ = saved.userPreferred;
  singleShift = saved.singleShift;
  StoreDesignations(saved.designations);
}

void Emulator::RestoreSavedCursor() {
  // Index 0 is the page's saved cursor and 1 the status line's.
  ApplyCursor(savedCursors_[screen.IsStatusLineActive()].value_or(InitSavedCursor()));
  if (const CellRect area = screen.AddressableArea(); !area.HasRow(screen.Row()) || !area.HasColumn(screen.Column())) {
    // Address counts from the area's corner: row 2 with the area's top at 5 is passed as -3.
    screen.Address(screen.Row() - area.top, screen.Column() - area.left);
  }
}

bool Emulator::Sends8BitControls() const {
  // The last condition looks at byte 0x9B in the current sets: where it shows a character, replies
  // use the 7-bit form.
  return seen_.type == TerminalType::Vt400Eight && !IsSettingOn(SettingId::SevenBit) &&
         !IsSettingOn(SettingId::NationalSetActive) && glyphs_[ascii::kCsi].kind == Glyph::Kind::Control;
}

void Emulator::Report(std::string_view text) {
  std::string bytes;
  for (const char c : text) {
    // The cast matters where char is signed, since 0x9B would otherwise be negative and fail the
    // range test. Split, it goes out as ESC and 0x5B, the bracket.
    const bool split = ascii::IsC1(static_cast<uint8_t>(c)) && !Sends8BitControls();
    if (split) bytes += ascii::kEsc;
    bytes += split ? static_cast<char>(static_cast<uint8_t>(c) - ascii::kC1Offset) : c;
  }
  hooks.Transmit(bytes);
}

void Emulator::SendAnswerback() {
  // The acknowledgement replaces the answerback and goes out untranslated.
  if (IsSettingOn(SettingId::EnqAck)) return hooks.Transmit(std::string(1, ascii::kAck));
  const std::string answerback = GetSettingString(SettingId::Answerback);
  if (!answerback.empty()) hooks.Transmit(translation.TranslateLocalToHost(answerback));
}

}  // namespace terminal
