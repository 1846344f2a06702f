/*
 * Gives the byte-command parser its table of control characters and ESC commands, and adds the
 * rule that ESC, CAN and SUB break off whatever was being collected. The handlers act directly on
 * the screen and the terminal settings. Leaving for ANSI mode is done by changing the terminal
 * type setting.
 */
#include "terminal/engine/families/vt52.h"

namespace terminal {
namespace {

// The control is a template argument so that three table entries can share the code while LineFeed
// still learns which byte came.
template <uint8_t kControl>
void LineFeed(Vt52& t, std::string_view) {
  t.terminal.LineFeed(kControl);
  if (IsSettingOn(SettingId::AutoLineFeed)) t.screen.CarriageReturn();
}

// A row beyond the screen leaves the cursor in its own.
void Address(Vt52& t, std::string_view arguments) {
  // "%" (37) means row 5. On 24 rows "8" (56) gives 24, one past the last row, so the cursor keeps
  // its row but still takes the new column.
  const int row = Vt52::Coordinate(arguments[0]);
  t.screen.MoveTo(row < t.screen.Rows() ? row : t.screen.Row(), Vt52::Coordinate(arguments[1]));
}

// The set goes into designation 0, which is then invoked, so the choice takes effect even if
// another set was on the left. The text set is looked up at each call and follows the national
// setting of that moment.
void SelectGraphics(Vt52& t, bool on) {
  const CharsetCode text = IsSettingOn(SettingId::NationalSetActive) ? CharsetCode::National : CharsetCode::Ascii;
  t.terminal.Designate(0, on ? CharsetCode::SpecialGraphics : text);
  t.terminal.InvokeLeft(0);
}

// The type changes last, so nothing here uses the emulation after the switch.
void EnterAnsiMode(Vt52& t, std::string_view) {
  SelectGraphics(t, false);
  t.terminal.Set(SettingId::TerminalType, TerminalType::Vt102);
}

// ESC alone has no entry and is a prefix of the others, so the parser waits for the next byte; an
// unknown letter is dropped together with its ESC.
constexpr ByteCommand<Vt52> kCommands[] = {
    {"\r", 0, [](auto& t, auto) { t.screen.CarriageReturn(); }},
    {"\n", 0, LineFeed<ascii::kLf>},
    {"\v", 0, LineFeed<ascii::kVt>},
    {"\f", 0, LineFeed<ascii::kFf>},
    {"\005", 0, [](auto& t, auto) { t.terminal.SendAnswerback(); }},
    {"\a", 0, [](auto& t, auto) { t.terminal.hooks.TerminalBeep(); }},
    {"\b", 0, [](auto& t, auto) { t.screen.MoveColumns(-1); }},
    {"\t", 0, [](auto& t, auto) { t.terminal.Tab(1); }},
    {"\033A", 0, [](auto& t, auto) { t.screen.MoveRows(-1); }},
    {"\033B", 0, [](auto& t, auto) { t.screen.MoveRows(1); }},
    {"\033C", 0, [](auto& t, auto) { t.screen.MoveColumns(1); }},
    {"\033D", 0, [](auto& t, auto) { t.screen.MoveColumns(-1); }},
    {"\033F", 0, [](auto& t, auto) { SelectGraphics(t, true); }},
    {"\033G", 0, [](auto& t, auto) { SelectGraphics(t, false); }},
    {"\033H", 0, [](auto& t, auto) { t.screen.MoveTo(0, 0); }},
    {"\033I", 0, [](auto& t, auto) { t.screen.ReverseIndex(); }},
    {"\033J", 0, [](auto& t, auto) { t.EraseToEndOfScreen(); }},
    {"\033K", 0, [](auto& t, auto) { t.screen.Erase(t.RestOfLine()); }},
    {"\033Y", 2, Address},
    {"\033Z", 0, [](auto& t, auto) { t.terminal.Report("\033/Z"); }},
    {"\033=", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeypadMode, true); }},
    {"\033>", 0, [](auto& t, auto) { t.terminal.Set(SettingId::KeypadMode, false); }},
    {"\033<", 0, EnterAnsiMode},
    {"\033^", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::AutoPrint); }},
    {"\033_", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::Normal); }},
    {"\033W", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller); }},
    {"\033]", 0, [](auto& t, auto) { t.terminal.hooks.PrintScreen(); }},
    {"\033V", 0, [](auto& t, auto) { t.terminal.PrintCursorLine(); }},
};

}  // namespace

std::span<const ByteCommand<Vt52>> Vt52::Commands() { return kCommands; }

void Vt52::ParserStep(uint8_t byte) {
  // The reset comes before the byte is collected: in ESC Y ESC H the second ESC starts a new
  // command instead of becoming a row. CAN and SUB have no table entry, so after the reset they do
  // nothing more.
  if (byte == ascii::kEsc || byte == ascii::kCan || byte == ascii::kSub) ParserToGround();
  CommandEmulation::ParserStep(byte);
}

std::span<const std::string_view> Vt52::PrinterControllerEnds() const {
  // The sequence is absent from the table, so outside controller mode it has no effect.
  static constexpr std::string_view kEnds[] = {"\033X"};
  return kEnds;
}

}  // namespace terminal
