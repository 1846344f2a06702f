// The commands of the Wyse terminals.
#include "base/text.h"
#include "terminal/engine/families/wyse.h"

namespace terminal {
namespace {

using Place = Wyse::Place;

constexpr int kNarrowColumns = 80;
constexpr int kWideColumns = 132;
constexpr Cell kNull{};
constexpr Cell kSpace{' '};

template <SettingId kId, auto kValue>
void Set(Wyse& t, std::string_view) {
  t.terminal.Set(kId, kValue);
}

void CarriageReturn(Wyse& t, std::string_view) {
  if (GetSettingAs<WyseNewLine>(SettingId::ReceivedCr) == WyseNewLine::CrLf) return t.NewLine();
  t.screen.CarriageReturn();
}

void CursorLeft(Wyse& t, std::string_view) {
  t.WrapLeft();
  t.SkipProtected(-1);
}

void Delete(Wyse& t, std::string_view) {
  if (!IsSettingOn(SettingId::RecognizeDel)) return;
  CursorLeft(t, {});
  t.Clear(t.CursorPlace(), t.CursorPlace(), kSpace);
}

void Null(Wyse& t, std::string_view) {
  if (IsSettingOn(SettingId::WyseAcceptNulls)) t.Put(kNull);
}

void Address(Wyse& t, std::string_view at) { t.screen.MoveTo(Wyse::Coordinate(at[0]), Wyse::Coordinate(at[1])); }

void AddressInPage(Wyse& t, std::string_view at) {
  t.terminal.SelectPage(at[0] - '0');
  Address(t, at.substr(1));
}

// "rrRcccC", counted from 1.
void AddressInDecimal(Wyse& t, std::string_view) {
  t.ExpectText('C', [&t](std::string_view text) {
    const auto numbers = base::Split(text, 'R');
    const auto number = [](std::string_view digits) { return base::ParseNumber<uint16_t>(digits).value_or(1) - 1; };
    if (numbers.size() == 2) t.screen.MoveTo(number(numbers[0]), number(numbers[1]));
  });
}

std::string CursorAddress(const Wyse& t) {
  return {static_cast<char>(' ' + t.screen.Row()), static_cast<char>(' ' + t.screen.Column()), '\r'};
}

void ReportAddressInPage(Wyse& t, std::string_view) {
  t.terminal.hooks.Transmit(std::to_string(t.screen.Page()) + CursorAddress(t));
}

void ReportAddressInDecimal(Wyse& t, std::string_view) {
  t.terminal.hooks.Transmit(base::Format("%03dR%03dC", t.screen.Row() + 1, t.screen.Column() + 1));
}

void ClearUnprotected(Wyse& t, Cell filler) {
  t.Clear({}, t.LastPlace(), filler);
  t.screen.MoveTo(0, 0);
}

void ProtectColumn(Wyse& t, std::string_view) {
  const CellRect column{t.screen.Row(), t.screen.Column(), t.screen.Rows() - 1, t.screen.Column()};
  t.screen.Fill(column, {' ', attribute::kProtected});
}

template <int kCount>
void InsertLines(Wyse& t, std::string_view) {
  if (Wyse::IsProtecting()) return;
  kCount > 0 ? t.screen.InsertLines(kCount) : t.screen.DeleteLines(-kCount);
}

template <int kDirection>
void TurnPage(Wyse& t, std::string_view) {
  t.terminal.SelectPage((t.screen.Page() + kDirection + t.screen.PageCount()) % t.screen.PageCount());
}

template <int kColumns>
void SelectWidth(Wyse& t, std::string_view) {
  if (t.screen.Columns() == kColumns) return;
  t.terminal.Set(SettingId::DisplayColumns, kColumns);
  if (IsSettingOn(SettingId::WidthChangeClear)) t.ClearAndHome();
}

template <CursorShape kShape, bool kBlinks>
void SelectCursor(Wyse& t, std::string_view) {
  t.terminal.Set(SettingId::CursorShape, kShape);
  t.terminal.Set(SettingId::CursorBlink, kBlinks);
}

template <CellAttributes kLook>
void SetProtectedLook(Wyse& t, std::string_view) {
  t.terminal.protectedLook = kLook;
}

void Graphics(Wyse& t, std::string_view arguments) {
  constexpr char kOn = '\002';
  constexpr char kOff = '\003';
  if (arguments[0] != kOn && arguments[0] != kOff) return t.PutGraphic(static_cast<uint8_t>(arguments[0]));
  t.graphics = arguments[0] == kOn;
}

void SetAreaAttribute(Wyse& t, std::string_view arguments) {
  constexpr char kDataArea = '0';
  constexpr char kLabelLine = '1';
  const CellAttributes look = WyseLook(arguments[1]);
  if (arguments[0] == kDataArea) t.terminal.Set(SettingId::InverseVideo, (look & attribute::kReverse) != 0);
  if (arguments[0] == kLabelLine) t.terminal.labels.hidden = (look & attribute::kInvisible) != 0;
}

void ExpectLabel(Wyse& t, std::string& label) {
  t.ExpectText('\r', [&label](std::string_view text) { label = text; });
}

// "@" to "O" name the function keys, and "`" to "o" the shifted ones.
void ExpectKeyString(Wyse& t, char key, KeyDirection direction) {
  const bool shifted = key >= '`';
  const int number = key - (shifted ? '`' : '@');
  const bool known = number >= 0 && number < FunctionKeyStrings::kKeysPerBank;
  const int index = known ? number + (shifted ? FunctionKeyStrings::kKeysPerBank : 0) : -1;
  t.ExpectText(ascii::kDel, [&keys = t.terminal.functionKeys, index, direction](std::string_view text) {
    text.empty() ? keys.ResetFunctionKeyString(index) : keys.SetFunctionKeyString(index, text, direction);
  });
}

void ProgramKeyOrLabel(Wyse& t, std::string_view arguments) {
  constexpr int kLabels = WyseLabels::kLabelsPerLine;
  WyseLabels& labels = t.terminal.labels;
  const char field = arguments[0];
  if (field == '(' || field == ')') return ExpectLabel(t, labels.lines[field - '(']);
  if (field >= '0' && field < '0' + kLabels) return ExpectLabel(t, labels.keys[field - '0']);
  if (field >= 'P' && field < 'P' + kLabels) return ExpectLabel(t, labels.keys[kLabels + field - 'P']);
  if ((field >= '@' && field <= 'O') || (field >= '`' && field <= 'o'))
    return ExpectKeyString(t, field, KeyDirection::Normal);
  if (field != ascii::kDel) t.ExpectText('\r', [](std::string_view) {});  // a label for which there is no room
}

void ProgramKey(Wyse& t, std::string_view arguments) {
  if (arguments[0] < '0' || arguments[0] > '2') return;
  ExpectKeyString(t, arguments[1], KeyDirection(arguments[0] - '0'));
}

void SelectPersonality(Wyse& t, std::string_view arguments) {
  constexpr std::pair<char, TerminalType> kPersonalities[] = {{'"', TerminalType::Wyse50}, {'4', TerminalType::Wyse60}};
  for (const auto& [code, type] : kPersonalities) {
    if (arguments[0] == code) t.terminal.Set(SettingId::TerminalType, type);
  }
}

template <bool kWithProtected>
void SendLine(Wyse& t, std::string_view) {
  t.Send({t.screen.Row(), 0}, t.CursorPlace(), kWithProtected);
}

void SendCharacter(Wyse& t, std::string_view) {
  t.terminal.hooks.Transmit(
      std::string(1, static_cast<char>(t.screen.CellAt(t.screen.Row(), t.screen.Column()).character)));
}

void PrintPage(Wyse& t, std::string_view) { t.terminal.hooks.PrintScreen(); }

// The Wyse 60 has an escape sequence for this instead.
void TransparentPrint(Wyse& t, std::string_view) {
  if (t.IsModel50()) t.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller);
}

constexpr ByteCommand<Wyse> kCommands[] = {
    // Control characters.
    {"\r", 0, CarriageReturn},
    {"\n", 0, [](auto& t, auto) { t.terminal.LineFeed(ascii::kLf); }},
    {{"\0", 1}, 0, Null},
    {"\005", 0, [](auto& t, auto) { t.terminal.hooks.Transmit("\006"); }},
    {"\a", 0, [](auto& t, auto) { t.terminal.hooks.TerminalBeep(); }},
    {"\b", 0, CursorLeft},
    {"\t", 0, [](auto& t, auto) { t.TabToField(1); }},
    {"\v", 0, [](auto& t, auto) { t.WrapUp(); }},
    {"\f", 0, [](auto& t, auto) { t.WrapRight(); }},
    {"\016", 0, Set<SettingId::KeyboardLocked, false>},
    {"\017", 0, Set<SettingId::KeyboardLocked, true>},
    {"\022", 0, Set<SettingId::PrinterMode, PrinterMode::AutoPrint>},
    {"\024", 0, Set<SettingId::PrinterMode, PrinterMode::Normal>},
    {"\030", 0, TransparentPrint},
    {"\032", 0, [](auto& t, auto) { ClearUnprotected(t, kSpace); }},
    {"\036", 0, [](auto& t, auto) { t.screen.MoveTo(0, 0); }},
    {"\037", 0, [](auto& t, auto) { t.NewLine(); }},
    {"\177", 0, Delete},

    // The cursor and the pages.
    {"\033=", 2, Address},
    {"\033-", 3, AddressInPage},
    {"\033a", 0, AddressInDecimal},
    {"\033[", 1, [](auto& t, auto at) { t.screen.MoveTo(Wyse::Coordinate(at[0]), t.screen.Column()); }},
    {"\033_", 1, [](auto& t, auto at) { t.screen.MoveTo(t.screen.Row(), Wyse::Coordinate(at[0])); }},
    {"\033{", 0, [](auto& t, auto) { t.screen.MoveTo(0, 0); }},
    {"\033j", 0, [](auto& t, auto) { t.screen.ReverseIndex(); }},
    {"\033i", 0, [](auto& t, auto) { t.TabToField(1); }},
    {"\033I", 0, [](auto& t, auto) { t.TabToField(-1); }},
    {"\0330", 0, [](auto& t, auto) { t.terminal.tabs.ClearAll(); }},
    {"\0331", 0, [](auto& t, auto) { t.terminal.tabs.SetAtCursor(t.screen.Column()); }},
    {"\0332", 0, [](auto& t, auto) { t.terminal.tabs.Set(t.screen.Column(), false); }},
    {"\033J", 0, TurnPage<-1>},
    {"\033K", 0, TurnPage<1>},
    {"\033wB", 0, TurnPage<-1>},
    {"\033wC", 0, TurnPage<1>},
    {"\033w@", 3, AddressInPage},
    {"\033w`", 0, ReportAddressInPage},
    {"\033w", 1,
     [](auto& t, auto page) {
       if (base::IsDigit(page[0])) t.terminal.SelectPage(page[0] - '0');
     }},

    // Editing.
    {"\033*", 0, [](auto& t, auto) { t.ClearScreen(kNull); }},
    {"\033+", 0, [](auto& t, auto) { t.ClearScreen(kSpace); }},
    {"\033,", 0,
     [](auto& t, auto) {
       t.ClearScreen({' ', attribute::kProtected});
     }},
    {"\033:", 0, [](auto& t, auto) { ClearUnprotected(t, kNull); }},
    {"\033;", 0, [](auto& t, auto) { ClearUnprotected(t, kSpace); }},
    {"\033.", 1, [](auto& t, auto with) { ClearUnprotected(t, Cell{static_cast<uint8_t>(with[0])}); }},
    {"\033!", 1,
     [](auto& t, auto code) {
       ClearUnprotected(t, Cell{' ', WyseLook(code[0])});
     }},
    {"\033T", 0, [](auto& t, auto) { t.Clear(t.CursorPlace(), t.EndOfField(), kSpace); }},
    {"\033t", 0, [](auto& t, auto) { t.Clear(t.CursorPlace(), t.EndOfField(), kNull); }},
    {"\033Y", 0, [](auto& t, auto) { t.Clear(t.CursorPlace(), t.LastPlace(), kSpace); }},
    {"\033y", 0, [](auto& t, auto) { t.Clear(t.CursorPlace(), t.LastPlace(), kNull); }},
    {"\033Q", 0, [](auto& t, auto) { t.ShiftField(1); }},
    {"\033W", 0, [](auto& t, auto) { t.ShiftField(-1); }},
    {"\033E", 0, InsertLines<1>},
    {"\033R", 0, InsertLines<-1>},
    {"\033V", 0, ProtectColumn},

    // Attributes and character sets.
    {"\033G", 1, [](auto& t, auto code) { t.SetAttribute(WyseLook(code[0])); }},
    {"\033A", 2, SetAreaAttribute},
    {"\033H", 1, Graphics},
    {"\033cB", 1, [](auto& t, auto bank) { t.terminal.Set(SettingId::WysePrimaryCharset, bank[0] - '0'); }},
    {"\033cC", 1, [](auto& t, auto bank) { t.terminal.Set(SettingId::WyseSecondaryCharset, bank[0] - '0'); }},
    {"\033cD", 0, Set<SettingId::WyseLineDrawing, false>},
    {"\033cE", 0, Set<SettingId::WyseLineDrawing, true>},
    {"\033e0", 0, Set<SettingId::WyseAttributeMode, WyseAttributeMode::Page>},
    {"\033e1", 0, Set<SettingId::WyseAttributeMode, WyseAttributeMode::Character>},
    {"\033e2", 0, Set<SettingId::WyseAttributeMode, WyseAttributeMode::Page>},
    {"\033e3", 0, Set<SettingId::WyseAttributeMode, WyseAttributeMode::Line>},
    {"\033`6", 0, SetProtectedLook<attribute::kReverse>},
    {"\033`7", 0, SetProtectedLook<attribute::kDim>},
    {"\033`A", 0, SetProtectedLook<0>},

    // Modes.
    {"\033\"", 0, Set<SettingId::KeyboardLocked, false>},
    {"\033#", 0, Set<SettingId::KeyboardLocked, true>},
    {"\033&", 0, Set<SettingId::WyseProtectMode, true>},
    {"\033'", 0, Set<SettingId::WyseProtectMode, false>},
    {"\033)", 0, Set<SettingId::WyseWriteProtect, true>},
    {"\033(", 0, Set<SettingId::WyseWriteProtect, false>},
    {"\033B", 0, Set<SettingId::WyseBlockMode, true>},
    {"\033C", 0, Set<SettingId::WyseBlockMode, false>},
    {"\033DF", 0, Set<SettingId::LocalEcho, false>},
    {"\033DH", 0, Set<SettingId::LocalEcho, true>},
    {"\033N", 0, Set<SettingId::AutoScroll, false>},
    {"\033O", 0, Set<SettingId::AutoScroll, true>},
    {"\033U", 0, Set<SettingId::AnsiShowControls, true>},
    {"\033k", 0, Set<SettingId::WyseLocalEdit, true>},
    {"\033l", 0, Set<SettingId::WyseLocalEdit, false>},
    {"\033q", 0, Set<SettingId::InsertMode, true>},
    {"\033r", 0, Set<SettingId::InsertMode, false>},
    {"\033d.", 0, Set<SettingId::EndOfLineWrap, false>},
    {"\033d/", 0, Set<SettingId::EndOfLineWrap, true>},
    {"\033d#", 0, Set<SettingId::PrinterMode, PrinterMode::Controller>},
    {"\033e4", 0, Set<SettingId::ReceivedCr, WyseNewLine::Cr>},
    {"\033e5", 0, Set<SettingId::ReceivedCr, WyseNewLine::CrLf>},
    {"\033e.", 0, Set<SettingId::WidthChangeClear, false>},
    {"\033e/", 0, Set<SettingId::WidthChangeClear, true>},
    {"\033e(", 0, Set<SettingId::DisplayRows, 24>},
    {"\033e)", 0, Set<SettingId::DisplayRows, 25>},
    {"\033e*", 0, Set<SettingId::DisplayRows, 42>},
    {"\033e+", 0, Set<SettingId::DisplayRows, 43>},
    {"\033^0", 0, Set<SettingId::InverseVideo, false>},
    {"\033^1", 0, Set<SettingId::InverseVideo, true>},
    {"\033`0", 0, Set<SettingId::CursorVisible, false>},
    {"\033`1", 0, Set<SettingId::CursorVisible, true>},
    {"\033`2", 0, SelectCursor<CursorShape::Block, false>},
    {"\033`3", 0, SelectCursor<CursorShape::Line, true>},
    {"\033`4", 0, SelectCursor<CursorShape::Line, false>},
    {"\033`5", 0, SelectCursor<CursorShape::Block, true>},
    {"\033`:", 0, SelectWidth<kNarrowColumns>},
    {"\033`;", 0, SelectWidth<kWideColumns>},
    {"\033`<", 0, Set<SettingId::SmoothScroll, true>},
    {"\033`=", 0, Set<SettingId::SmoothScroll, true>},
    {"\033`>", 0, Set<SettingId::SmoothScroll, true>},
    {"\033`?", 0, Set<SettingId::SmoothScroll, true>},
    {"\033`@", 0, Set<SettingId::SmoothScroll, false>},
    {"\033`a", 0, Set<SettingId::WyseStatusLineDisplay, WyseStatusLine::Edit>},
    {"\033`b", 0, Set<SettingId::WyseStatusLineDisplay, WyseStatusLine::Standard>},
    {"\033`c", 0, Set<SettingId::WyseStatusLineDisplay, WyseStatusLine::Off>},
    {"\033~", 1, SelectPersonality},

    // Labels and keys.
    {"\033F", 0, [](auto& t, auto) { ExpectLabel(t, t.terminal.labels.message); }},
    {"\033z", 1, ProgramKeyOrLabel},
    {"\033Z", 2, ProgramKey},
    {"\033cU", 0, [](auto& t, auto) { t.terminal.functionKeys.InitFunctionKeyStrings(); }},

    // Sending and printing.
    {"\033 ", 0, [](auto& t, auto) { t.terminal.hooks.Transmit(t.IsModel50() ? "50\r" : "60\r"); }},
    {"\033c<", 0, [](auto& t, auto) { t.terminal.SendAnswerback(); }},
    {"\033?", 0, [](auto& t, auto) { t.terminal.hooks.Transmit(CursorAddress(t)); }},
    {"\033/", 0, ReportAddressInPage},
    {"\033b", 0, ReportAddressInDecimal},
    {"\0334", 0, SendLine<false>},
    {"\0336", 0, SendLine<true>},
    {"\0335", 0, [](auto& t, auto) { t.Send({}, t.CursorPlace(), false); }},
    {"\0337", 0, [](auto& t, auto) { t.Send({}, t.CursorPlace(), true); }},
    {"\0338", 0, [](auto& t, auto) { t.Put(MakeCell('\002', CellClass::Control)); }},
    {"\0339", 0, [](auto& t, auto) { t.Put(MakeCell('\003', CellClass::Control)); }},
    {"\033S", 0, [](auto& t, auto) { t.SendMessage(false); }},
    {"\033s", 0, [](auto& t, auto) { t.SendMessage(true); }},
    {"\033M", 0, SendCharacter},
    {"\033@", 0, PrintPage},
    {"\033L", 0, PrintPage},
    {"\033P", 0, PrintPage},
    {"\033p", 0, PrintPage},

    // Port, clock, font loading and split screen commands, whose arguments must not show.
    {"\033c0", 4, nullptr},
    {"\033c1", 4, nullptr},
    {"\033c2", 1, nullptr},
    {"\033c3", 1, nullptr},
    {"\033c4", 1, nullptr},
    {"\033c5", 1, nullptr},
    {"\033c6", 1, nullptr},
    {"\033c8", 4, nullptr},
    {"\033c?", 1, nullptr},
    {"\033c@", 2, nullptr},
    {"\033c;", 0, [](auto& t, auto) { t.ExpectText('\031', [](std::string_view) {}); }},
    {"\033cA", 0, [](auto& t, auto) { t.ExpectText('\031', [](std::string_view) {}); }},
    {"\033x1", 1, nullptr},
    {"\033x3", 1, nullptr},
    {"\033xA", 1, nullptr},
    {"\033xC", 1, nullptr},
};

}  // namespace

std::span<const ByteCommand<Wyse>> Wyse::Commands() { return kCommands; }

}  // namespace terminal
