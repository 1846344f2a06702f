// What the host loads into the terminal or has it do: user keys, macros, the soft font, printing, and
// commands and scripts for this program.
#include "base/text.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

// The selectors of F6 to F20.
constexpr int kUserKeySelectors[kUserKeyCount] = {17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
constexpr size_t kUserKeySpace = 804;

// A definition that is malformed or does not fit ends the loading.
bool DefineUserKey(Emulator& terminal, std::string_view definition) {
  const size_t slash = definition.find('/');
  if (slash == definition.npos) return definition.empty();
  const auto text = DecodeHex(definition.substr(slash + 1));
  if (!text) return false;
  const auto selector =
      std::ranges::find(kUserKeySelectors, base::ParseNumber(base::Trim(definition.substr(0, slash))));
  if (selector == std::end(kUserKeySelectors)) return true;

  std::string& key = terminal.userKeys[selector - std::begin(kUserKeySelectors)];
  key.clear();
  size_t used = text->size();
  for (const std::string& other : terminal.userKeys) used += other.size();
  if (used <= kUserKeySpace) key = *text;
  return used <= kUserKeySpace;
}

void DefineUserKeys(VtEmulation& vt, const Sequence& s) {
  enum { kKeepOthers, kLeaveUnlocked };
  if (IsSettingOn(SettingId::UserDefinedKeysLocked)) return;
  if (s[kKeepOthers] == 0) vt.terminal.userKeys = {};
  for (const std::string_view definition : base::Split(s.data, ';')) {
    if (!DefineUserKey(vt.terminal, definition)) break;
  }
  if (s[kLeaveUnlocked] == 0) vt.terminal.Set(SettingId::UserDefinedKeysLocked, true);
}

// Hexadecimal pairs, in which "!count;pairs;" is a repetition.
std::optional<std::string> DecodeMacro(std::string_view data) {
  const size_t repeat = data.find('!');
  std::optional<std::string> text = DecodeHex(data.substr(0, repeat));
  for (const std::string_view part : base::Split(repeat == data.npos ? "" : data.substr(repeat + 1), '!')) {
    auto fields = base::Split(part, ';');
    fields.resize(3);
    const auto repeated = DecodeHex(fields[1]);
    const auto rest = DecodeHex(fields[2]);
    if (!text || !repeated || !rest) return std::nullopt;
    int count = std::max<int>(base::ParseNumber<uint16_t>(fields[0]).value_or(1), 1);
    for (; count > 0 && !repeated->empty() && text->size() <= VtState::kMacroSpace; --count) *text += *repeated;
    *text += *rest;
  }
  return text;
}

void DefineMacro(VtEmulation& vt, const Sequence& s) {
  enum { kId, kDeleteAll, kHexadecimal };
  auto& macros = vt.state.macros;
  if (s[kId] >= std::ssize(macros) || s[kDeleteAll] > 1 || s[kHexadecimal] > 1) return;
  if (s[kDeleteAll] == 1) macros = {};
  macros[s[kId]].clear();
  const auto text = s[kHexadecimal] == 1 ? DecodeMacro(s.data) : s.data;
  if (text && vt.state.MacroBytes() + text->size() <= VtState::kMacroSpace) macros[s[kId]] = *text;
}

void InvokeMacro(VtEmulation& vt, const Sequence& s) {
  if (s[0] < std::ssize(vt.state.macros)) vt.InvokeMacro(vt.state.macros[s[0]]);
}

void LoadSoftFont(VtEmulation& vt, const Sequence& s) {
  enum { kFirstGlyph = 1, kErase, kWidth, kScreenSize, kUsage, kHeight, kSetSize };
  constexpr int kFullCell = 2;
  constexpr int kWideScreen = 2;  // the last digit of the screen size
  // The widths 2 to 4 name the VT220's matrices of 5 to 7 by 10 dots.
  constexpr int kLastVt220Code = 4;
  constexpr int kVt220WidthOffset = 3;
  constexpr int kVt220Height = 10;
  constexpr int kDefaultHeight = 16;
  constexpr int kDefaultWidth[] = {10, 6};

  const size_t final = s.data.find_first_not_of(" !\"#$%&'()*+,-./\r\n");
  if (final > 2 || s[kErase] > 2 || s[kWidth] == 1 || s[kWidth] > SoftGlyph::kMaximumWidth) return;

  SoftFontLoad load{s.data.substr(0, final + 1), s[kFirstGlyph], static_cast<SoftFontLoad::Erase>(s[kErase])};
  if (s[kSetSize] == 0) load.firstGlyph = std::max(load.firstGlyph, 1);
  load.forWideScreen = s[kScreenSize] % 10 == kWideScreen;
  load.fullCell = s[kUsage] == kFullCell || s[kWidth] == 0;
  load.width = s.Or(kWidth, kDefaultWidth[load.forWideScreen]);
  load.height = s.Or(kHeight, kDefaultHeight);
  if (load.width <= kLastVt220Code) {
    load.width += kVt220WidthOffset;
    load.height = kVt220Height;
  }
  vt.terminal.softFont.Load(load, std::string_view{s.data}.substr(final + 1));
}

// CR starts the next line of a script, and an LF after it adds nothing.
void RunHostScript(Emulator& terminal, HostScript script) {
  script.text = base::ReplaceAll(base::ReplaceAll(script.text, "\r\n", "\n"), "\r", "\n");
  terminal.Request([&terminal, script] {
    const std::string reply = terminal.hooks.NbRunHostScript(script);
    if (!reply.empty()) terminal.hooks.Transmit(reply);
  });
}

// A kind letter and the command.
void RunHostCommand(Emulator& terminal, std::string_view data) {
  constexpr size_t kMaximumLength = 256;
  if (data.empty() || data.size() - 1 > kMaximumLength) return;
  const std::string text{data.substr(1)};
  if (data[0] == 'G') return RunHostScript(terminal, {text});
  const auto kind = data[0] == 'B'   ? HostCommandKind::ForceReply
                    : data[0] == 'F' ? HostCommandKind::NoReply
                                     : HostCommandKind::Plain;
  terminal.Request([&terminal, text, kind] { terminal.hooks.YclHostCommand(text, kind, terminal.IsFedLocally()); });
}

// The program's own strings share their final character with the soft font, whose number is small.
void DownloadString(VtEmulation& vt, const Sequence& s) {
  constexpr int kHostScript = 2000;
  constexpr int kHostCommand = 2001;
  enum { kReplyWanted = 1, kSuppressErrors = 2 };
  if (s[0] == kHostScript)
    return RunHostScript(vt.terminal, {s.data, (s[1] & kReplyWanted) != 0, (s[1] & kSuppressErrors) != 0, s[2], true});
  if (s[0] == kHostCommand) return RunHostCommand(vt.terminal, s.data);
  if (s[0] <= 2 && vt.OperatingLevel() == Vt400) LoadSoftFont(vt, s);
}

enum MediaCopy { kPage = 0, kCursorLine = 1, kOff = 4, kOn = 5, kDisplay = 10, kAllPages = 11 };

void CopyMedia(VtEmulation& vt, const Sequence& s) {
  if (s[0] == kPage) vt.terminal.hooks.PrintScreen();
  if (s[0] == kOn) vt.terminal.Set(SettingId::PrinterMode, PrinterMode::Controller);
}

void CopyMediaPrivate(VtEmulation& vt, const Sequence& s) {
  const Screen& screen = vt.screen;
  if (s[0] == kCursorLine) vt.terminal.PrintCursorLine();
  if (s[0] == kOff) vt.terminal.Set(SettingId::PrinterMode, PrinterMode::Normal);
  if (s[0] == kOn) vt.terminal.Set(SettingId::PrinterMode, PrinterMode::AutoPrint);
  if (s[0] == kDisplay) vt.terminal.hooks.PrintScreen();
  if (s[0] == kAllPages) vt.terminal.PrintLines(screen.PageTopLine(0), screen.PageTopLine(screen.PageCount()) - 1);
}

constexpr VtFunction kFunctions[] = {
    {"P|", Vt400, DefineUserKeys},     // DECUDK
    {"P!z", Vt400, DefineMacro},       // DECDMAC
    {"[*z", Vt400, InvokeMacro},       // DECINVM
    {"P{", Vt100, DownloadString},     // DECDLD
    {"[i", Vt100, CopyMedia},          // MC
    {"[?i", Vt100, CopyMediaPrivate},  // MC
};

}  // namespace

// Line ends may break up a long string.
std::optional<std::string> DecodeHex(std::string_view digits) {
  std::string pairs{digits};
  std::erase_if(pairs, [](char c) { return ascii::IsC0(static_cast<uint8_t>(c)); });
  std::string bytes;
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const auto byte = base::ParseNumber<uint8_t>(std::string_view{pairs}.substr(i, 2), 16);
    if (!byte || i + 1 == pairs.size()) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

VtFunctions DeviceFunctions() { return kFunctions; }

}  // namespace terminal::vt
