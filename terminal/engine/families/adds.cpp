/*
 * Obeys the control bytes and escape sequences of the ADDS terminals. A table ties each sequence
 * to a handler and to the number of argument bytes that the handler receives. The handlers move
 * the cursor and edit through the screen, and change modes, rendition and printing through the
 * emulator. A mode goes through Emulator::Set, which synchronizes at once, so switching to printer
 * controller mode already diverts the next byte to the printer until the ending given at the
 * bottom arrives.
 */
#include "terminal/engine/families/adds.h"

namespace terminal {
namespace {

// A screen that scrolls has its home in the bottom row.
void Home(Adds& t, std::string_view) { t.screen.MoveTo(t.screen.modes.autoScroll ? t.screen.Rows() - 1 : 0, 0); }

void AddressRow(Adds& t, std::string_view arguments) {
  // The low five bits are the row, counted from 0, so "A" (0x41) is row 1. The column stays.
  constexpr int kRowBits = 0x1F;
  t.screen.MoveTo(arguments[0] & kRowBits, t.screen.Column());
}

// The column comes as two decimal digits in one byte.
void AddressColumn(Adds& t, std::string_view arguments) {
  const int digits = arguments[0] & ascii::kDel;
  // Each half of the byte is a digit: 0x45 is 4 * 10 + 5, column 45. The mask drops the high bit,
  // which also keeps the value from being negative where char is signed.
  t.screen.MoveTo(t.screen.Row(), digits / 16 * 10 + digits % 16);
}

void SetTagLook(Adds& t, std::string_view arguments) {
  constexpr std::pair<int, CellAttributes> kBits[] = {{0x01, attribute::kDim},
                                                      {0x02, attribute::kBlink},
                                                      {0x04, attribute::kInvisible},
                                                      {0x10, attribute::kReverse},
                                                      {0x20, attribute::kUnderline}};
  // Cleared first, because each tag replaces the whole look. The argument 0x11 gives dim and
  // reverse, and one with none of the bits gives no special look.
  t.terminal.protectedLook = 0;
  for (const auto& [bit, look] : kBits) t.terminal.protectedLook |= (arguments[0] & bit) != 0 ? look : 0;
}

void StoreControl(Adds& t, std::string_view arguments) {
  // The control character is put on the screen as a cell of its own class and is not obeyed.
  t.screen.PutCell(MakeCell(arguments[0], CellClass::Control, t.terminal.AttributeWord()));
}

// The number is the count of bytes that follow the sequence as arguments, and a handler may index
// no further than that. Octal escapes end after three digits, so "\0330" is ESC and the digit 0.
// Several actions have both a control byte and an escape sequence, such as the keyboard lock with
// "\004" and "\0335"; a change to one usually belongs in the other.
constexpr ByteCommand<Adds> kCommands[] = {
    {"\r", 0, [](auto& t, auto) { IsSettingOn(SettingId::AutoLineFeed) ? t.NewLine() : t.screen.CarriageReturn(); }},
    {"\n", 0, [](auto& t, auto) { t.terminal.LineFeed(ascii::kLf); }},
    {"\001", 0, Home},
    {"\002", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeyboardLocked, false); }},
    {"\004", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeyboardLocked, true); }},
    {"\005", 0, [](auto& t, auto) { t.terminal.SendAnswerback(); }},
    {"\006", 0, [](auto& t, auto) { t.WrapRight(); }},
    {"\a", 0, [](auto& t, auto) { t.terminal.hooks.TerminalBeep(); }},
    {"\b", 0, [](auto& t, auto) { t.WrapLeft(); }},
    {"\t", 0, [](auto& t, auto) { t.terminal.Tab(1); }},
    {"\v", 1, AddressRow},
    {"\f", 0, [](auto& t, auto) { t.ClearAndHome(); }},
    {"\016", 0, [](auto& t, auto) { t.terminal.SetRenditionFlag(attribute::kProtected, true); }},
    {"\017", 0, [](auto& t, auto) { t.terminal.SetRenditionFlag(attribute::kProtected, false); }},
    {"\020", 1, AddressColumn},
    {"\022", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::AutoPrint); }},
    {"\024", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::Normal); }},
    {"\025", 0, [](auto& t, auto) { t.WrapLeft(); }},
    {"\027", 0, [](auto& t, auto) { t.terminal.Set(SettingId::CursorVisible, false); }},
    {"\030", 0, [](auto& t, auto) { t.terminal.Set(SettingId::CursorVisible, true); }},
    {"\032", 0, [](auto& t, auto) { t.WrapUp(); }},
    {"\0330", 1, SetTagLook},
    {"\0333", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller); }},
    {"\0335", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeyboardLocked, true); }},
    {"\0336", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeyboardLocked, false); }},
    {"\033E", 0, [](auto& t, auto) { t.screen.DeleteCharacters(1); }},
    {"\033F", 0, [](auto& t, auto) { t.screen.InsertCharacters(1); }},
    {"\033K", 0, [](auto& t, auto) { t.screen.Erase(t.RestOfLine()); }},
    {"\033M", 0, [](auto& t, auto) { t.screen.InsertLines(1); }},
    {"\033O", 0, [](auto& t, auto) { t.terminal.Tab(-1); }},
    {"\033P", 0, [](auto& t, auto) { t.terminal.hooks.PrintScreen(); }},
    {"\033W", 0, [](auto& t, auto) { t.screen.DeleteCharacters(1); }},
    {"\033Y", 2, [](auto& t, auto at) { t.screen.MoveTo(Adds::Coordinate(at[0]), Adds::Coordinate(at[1])); }},
    {"\033Z", 1, StoreControl},
    {"\033k", 0, [](auto& t, auto) { t.EraseToEndOfScreen(); }},
    {"\033l", 0, [](auto& t, auto) { t.screen.DeleteLines(1); }},
    {"\033q", 0, [](auto& t, auto) { t.terminal.Set(SettingId::InsertMode, true); }},
    {"\033r", 0, [](auto& t, auto) { t.terminal.Set(SettingId::InsertMode, false); }},
};

}  // namespace

std::span<const ByteCommand<Adds>> Adds::Commands() { return kCommands; }

// The keyboard unlocked, replacing and untagged characters, as the terminal starts.
void Adds::SoftReset() {
  // Takes the place of Emulation::SoftReset and does not call ResetDecModes, so the modes that one
  // turns off are not all touched here.
  terminal.Set(SettingId::KeyboardLocked, false);
  terminal.Set(SettingId::InsertMode, false);
  terminal.Set(SettingId::CursorVisible, true);
  terminal.ResetRendition();
  Reset();
}

std::span<const std::string_view> Adds::PrinterControllerEnds() const {
  // PassToPrinter compares the incoming bytes with this, ESC and the digit 4. The array is static
  // because the returned span merely points to it.
  static constexpr std::string_view kEnds[] = {"\0334"};
  return kEnds;
}

}  // namespace terminal
