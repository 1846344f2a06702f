/*
 * Splits the incoming bytes between two parsers that drive one screen: ESC opens a sequence for
 * the embedded PcAnsi, and other bytes go to the table-driven parser of CommandEmulation. Neither
 * gives way to the other until its current command is complete. The shared ansiMode flag, which
 * decides what BS does, is cleared by native addressing and erasing and set by ANSI sequences that
 * end in H or J.
 */
#include "terminal/engine/families/data_general.h"

namespace terminal {
namespace {

using Dg = DataGeneral;

// The flag and its state are template arguments because the run pointer of a table entry carries
// no data of its own.
template <CellAttributes kMask, bool kOn>
void Show(Dg& t, std::string_view) {
  t.terminal.SetRenditionFlag(kMask, kOn);
}

// The column comes first; DEL leaves a coordinate as it is.
void Address(Dg& t, std::string_view arguments) {
  // Coordinates are plain seven-bit numbers, not counted from the blank, and wrap at the edge: on
  // 24 rows a byte of 30 gives row 6. DEL has to be tested before the remainder, which would turn
  // 127 into an ordinary position.
  const auto pick = [](char c, int current, int size) {
    const int value = c & ascii::kDel;
    return value == ascii::kDel ? current : value % size;
  };
  // A host that addresses natively also expects the native BS, which goes home.
  t.ansiMode = false;
  t.screen.MoveTo(pick(arguments[1], t.screen.Row(), t.screen.Rows()),
                  pick(arguments[0], t.screen.Column(), t.screen.Columns()));
}

// The answer has the order of Address, column before row. Row or column 0 is sent as a NUL byte,
// so the report needs an explicit length.
void ReportAddress(Dg& t, std::string_view) {
  const char report[] = {'\037', static_cast<char>(t.screen.Column() & ascii::kDel),
                         static_cast<char>(t.screen.Row() & ascii::kDel)};
  t.terminal.Report({report, sizeof report});
}

void ErasePage(Dg& t, std::string_view) {
  t.ansiMode = false;
  t.terminal.SetRendition({0, t.terminal.colors.normal});
  t.ClearAndHome();
}

// The number of a set is sent as two characters, each with four of its bits.
void SelectCharacterSet(Dg& t, std::string_view arguments) {
  using enum CharsetCode;
  constexpr std::pair<int, CharsetCode> kSets[] = {
      {0x02, British},   {0x03, French}, {0x04, German},          {0x05, Swedish},         {0x06, Spanish},
      {0x07, Norwegian}, {0x08, Swiss},  {0x0E, DgInternational}, {0x14, DecSupplemental}, {0x15, SpecialGraphics}};
  // Only the low four bits of each character count: "14" gives 0x14, DecSupplemental, and "0>"
  // gives 0x0E, DgInternational.
  const int number = (arguments[0] & 0xF) << 4 | (arguments[1] & 0xF);
  const auto* set = std::ranges::find(kSets, number, &std::pair<int, CharsetCode>::first);
  // The set replaces the one now invoked on the left, so an earlier \036N or \036O decides which
  // designation changes. Unknown numbers select Ascii.
  t.terminal.Designate(t.terminal.GetDesignations().left, set == std::end(kSets) ? Ascii : set->second);
}

// "0" hides the cursor and leaves its shape setting alone; "1" shows a line, and other characters
// show a block.
void SetCursorType(Dg& t, std::string_view arguments) {
  t.terminal.Set(SettingId::CursorVisible, arguments[0] != '0');
  if (arguments[0] != '0')
    t.terminal.Set(SettingId::CursorShape, arguments[0] == '1' ? CursorShape::Line : CursorShape::Block);
}

// Other codes are consumed with their argument and do nothing.
void Print(Dg& t, std::string_view arguments) {
  if (arguments[0] == '3') t.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller);
  if (arguments[0] == ':') t.terminal.hooks.PrintScreen();
}

void Reset(Dg& t, std::string_view) {
  t.terminal.SoftTerminalReset();
  t.ClearAndHome();
}

// RS and RS F are only prefixes here, so the parser waits for more bytes after them; a combination
// without an entry is dropped whole.
constexpr ByteCommand<Dg> kCommands[] = {
    {"\n", 0, [](auto& t, auto) { t.NewLine(); }},
    {"\r", 0, [](auto& t, auto) { t.screen.CarriageReturn(); }},
    {"\001", 0, [](auto& t, auto) { t.terminal.hooks.PrintScreen(); }},
    {"\002", 0, Show<attribute::kReverse, false>},
    {"\003", 0, [](auto& t, auto) { t.terminal.Set(SettingId::BlinkCharacters, true); }},
    {"\004", 0, [](auto& t, auto) { t.terminal.Set(SettingId::BlinkCharacters, false); }},
    {"\005", 0, ReportAddress},
    {"\a", 0, [](auto& t, auto) { t.terminal.hooks.TerminalBeep(); }},
    {"\b", 0, [](auto& t, auto) { t.ansiMode ? t.WrapLeft() : t.screen.MoveTo(0, 0); }},
    {"\t", 0, [](auto& t, auto) { t.terminal.Tab(1); }},
    {"\v", 0, [](auto& t, auto) { t.screen.Erase(t.RestOfLine()); }},
    {"\f", 0, ErasePage},
    {"\016", 0, Show<attribute::kBlink, true>},
    {"\017", 0, Show<attribute::kBlink, false>},
    {"\020", 2, Address},
    {"\021", 0, [](auto& t, auto) { t.terminal.hooks.PrintScreen(); }},
    {"\022", 0, [](auto& t, auto) { t.SetRolling(true); }},
    {"\023", 0, [](auto& t, auto) { t.SetRolling(false); }},
    {"\024", 0, Show<attribute::kUnderline, true>},
    {"\025", 0, Show<attribute::kUnderline, false>},
    {"\026", 0, Show<attribute::kReverse, true>},
    {"\027", 0, [](auto& t, auto) { t.WrapUp(); }},
    {"\030", 0, [](auto& t, auto) { t.WrapRight(); }},
    {"\031", 0, [](auto& t, auto) { t.WrapLeft(); }},
    {"\032", 0, [](auto& t, auto) { t.screen.MoveTo((t.screen.Row() + 1) % t.screen.Rows(), t.screen.Column()); }},
    {"\034", 0, Show<attribute::kDim, true>},
    {"\035", 0, Show<attribute::kDim, false>},
    {"\036C", 0, [](auto& t, auto) { t.terminal.Report("\036o#!PY"); }},
    {"\036D", 0, Show<attribute::kReverse, true>},
    {"\036E", 0, Show<attribute::kReverse, false>},
    {"\036H", 0, [](auto& t, auto) { t.screen.ScrollUp(1); }},
    {"\036I", 0, [](auto& t, auto) { t.screen.ScrollDown(1); }},
    {"\036J", 0, [](auto& t, auto) { t.screen.InsertCharacters(1); }},
    {"\036K", 0, [](auto& t, auto) { t.screen.DeleteCharacters(1); }},
    {"\036N", 0, [](auto& t, auto) { t.terminal.InvokeLeft(1); }},
    {"\036O", 0, [](auto& t, auto) { t.terminal.InvokeLeft(0); }},
    {"\036F?", 1, Print},
    {"\036F@", 0, [](auto& t, auto) { t.ansiMode = true; }},
    {"\036FA", 0, Reset},
    {"\036FF", 0, [](auto& t, auto) { t.EraseToEndOfScreen(); }},
    {"\036FG", 0, [](auto& t, auto) { t.screen.MoveTo(0, 0); }},
    {"\036FH", 0, [](auto& t, auto) { t.screen.InsertLines(1); }},
    {"\036FI", 0, [](auto& t, auto) { t.screen.DeleteLines(1); }},
    {"\036FQ", 1, SetCursorType},
    {"\036FS", 2, SelectCharacterSet},
    {"\036F`", 0, [](auto& t, auto) { t.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller); }},
};

}  // namespace

std::span<const ByteCommand<DataGeneral>> DataGeneral::Commands() { return kCommands; }

// InGround asks both parsers, so both must be put back; a sequence left open in ansi_ would
// swallow the next native bytes.
void DataGeneral::ParserToGround() {
  CommandEmulation::ParserToGround();
  ansi_.ParserToGround();
}

// A host that positions the cursor or clears the screen the ANSI way is taken to mean that mode.
void DataGeneral::ParserStep(uint8_t byte) {
  // An ESC inside an unfinished native command is an argument: after \020 it means column 27 and
  // must not open an ANSI sequence.
  if (ansi_.InGround() && (byte != ascii::kEsc || !CommandEmulation::InGround()))
    return CommandEmulation::ParserStep(byte);
  ansi_.ParserStep(byte);
  // Tested after the step, so only the byte that completes a sequence counts.
  if (ansi_.InGround() && (byte == 'H' || byte == 'J')) ansiMode = true;
}

// Set 1 gets the international characters, which \036N then invokes.
void DataGeneral::Reset() {
  ansiMode = false;
  rolls_ = true;
  ansi_.Reset();
  terminal.Designate(1, CharsetCode::DgInternational);
}

// What the terminal's Reset command puts back: blinking allowed, the cursor shown, plain characters, the usual sets
// and rolling. The command clears the screen as well.
void DataGeneral::SoftReset() {
  // Reset runs last so that its choice for set 1 is made after the designations have been put
  // back.
  terminal.Set(SettingId::BlinkCharacters, true);
  terminal.Set(SettingId::CursorVisible, true);
  terminal.ResetRendition();
  terminal.ResetCharsetDesignations();
  Reset();
}

void DataGeneral::SetRolling(bool on) {
  rolls_ = on;
  terminal.Synchronize();
}

std::span<const std::string_view> DataGeneral::PrinterControllerEnds() const {
  // Controller mode can be ended in either language. The array is static because the returned span
  // only points to it.
  static constexpr std::string_view kEnds[] = {"\036F?2", "\036Fa", "\033[4i"};
  return kEnds;
}

}  // namespace terminal
