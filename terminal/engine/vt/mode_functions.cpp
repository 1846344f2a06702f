// Modes, the operating level, the page size and the resets.
#include "base/text.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

constexpr int kNarrowColumns = 80;
constexpr int kWideColumns = 132;

// The values of a mode report.
enum class ModeState { Unknown = 0, Set = 1, Reset = 2, AlwaysSet = 3, AlwaysReset = 4 };

// A mode that is no more than a setting.
struct SettingMode {
  enum Trait { kPlain = 0, kInverted = 1, kUserFeature = 2, kVt400Only = 4 };

  int number;
  SettingId setting;
  int traits = kPlain;
};
using enum SettingMode::Trait;

constexpr SettingMode kAnsiModes[] = {
    {2, SettingId::KeyboardLocked, kUserFeature},  // KAM
    {3, SettingId::AnsiShowControls},              // CRM
    {4, SettingId::InsertMode},                    // IRM
    {12, SettingId::LocalEcho, kInverted},         // SRM
    {20, SettingId::AutoLineFeed},                 // LNM
};

// The editing and transfer modes of ISO 6429, which a VT420 reports as permanently reset.
constexpr int kAbsentAnsiModes[] = {1, 5, 7, 10, 11, 13, 14, 15, 16, 17, 18, 19};

constexpr SettingMode kPrivateModes[] = {
    {1, SettingId::CursorKeyMode},                      // DECCKM
    {4, SettingId::SmoothScroll, kUserFeature},         // DECSCLM
    {5, SettingId::InverseVideo, kUserFeature},         // DECSCNM
    {6, SettingId::OriginMode},                         // DECOM
    {7, SettingId::EndOfLineWrap},                      // DECAWM
    {8, SettingId::AutoRepeat, kUserFeature},           // DECARM
    {18, SettingId::AutoFormFeed},                      // DECPFF
    {19, SettingId::PrintScrollingRegion, kInverted},   // DECPEX
    {25, SettingId::CursorVisible},                     // DECTCEM
    {42, SettingId::UseNrc, kVt400Only},                // DECNRCM
    {60, SettingId::HorizontalCoupling, kVt400Only},    // DECHCCM
    {61, SettingId::VerticalCoupling, kVt400Only},      // DECVCCM
    {64, SettingId::PageCoupling, kVt400Only},          // DECPCCM
    {66, SettingId::KeypadMode, kVt400Only},            // DECNKM
    {67, SettingId::VtBackspaceSends},                  // DECBKM
    {69, SettingId::VerticalSplitMode, kVt400Only},     // DECVSSM
    {73, SettingId::TransmitRateLimiting, kVt400Only},  // DECXRLM
};

enum PrivateMode { kAnsiMode = 2, kColumnMode = 3, kOriginMode = 6, kKeyboardUsage = 68, kKeyPosition = 81 };

const SettingMode* FindMode(std::span<const SettingMode> modes, int number) {
  const auto found = std::ranges::find(modes, number, &SettingMode::number);
  return found == modes.end() ? nullptr : &*found;
}

void SetSettingMode(VtEmulation& vt, const SettingMode* mode, bool on) {
  if (!mode || ((mode->traits & kUserFeature) && IsSettingOn(SettingId::UserFeaturesLocked))) return;
  if ((mode->traits & kVt400Only) && vt.OperatingLevel() == Vt100) return;
  vt.terminal.Set(mode->setting, on != ((mode->traits & kInverted) != 0));
}

ModeState StateOf(bool set) { return set ? ModeState::Set : ModeState::Reset; }

ModeState StateOf(const SettingMode* mode) {
  return mode ? StateOf(IsSettingOn(mode->setting) != ((mode->traits & kInverted) != 0)) : ModeState::Unknown;
}

void ClearAndHome(VtEmulation& vt) {
  vt.terminal.Set(SettingId::StatusLineActive, false);
  vt.terminal.SetMargins(vt.screen.Bounds());
  vt.screen.ClearPage();
  vt.screen.MoveTo(0, 0);
}

void SetPrivateMode(VtEmulation& vt, int number, bool on) {
  SetSettingMode(vt, FindMode(kPrivateModes, number), on);
  switch (number) {
    case kAnsiMode:
      if (!on && vt.terminal.Family() == TerminalFamily::Vt)
        vt.terminal.Set(SettingId::TerminalType, TerminalType::Vt52);
      break;
    case kColumnMode:
      vt.terminal.Set(SettingId::DisplayColumns, on ? kWideColumns : kNarrowColumns);
      vt.terminal.Set(SettingId::VerticalSplitMode, false);
      ClearAndHome(vt);
      break;
    case kOriginMode:
      vt.screen.Address(0, 0);
      break;
    case kKeyboardUsage:
      vt.state.dataProcessingKeys = on;
      break;
    case kKeyPosition:
      vt.state.positionMode = on;
      break;
    default:
      break;
  }
}

ModeState PrivateModeState(const VtEmulation& vt, int number) {
  switch (number) {
    case kAnsiMode:
      return ModeState::Set;
    case kColumnMode:
      return StateOf(vt.screen.Columns() >= kWideColumns);
    case kKeyboardUsage:
      return StateOf(vt.state.dataProcessingKeys);
    case kKeyPosition:
      return StateOf(vt.state.positionMode);
    default:
      return StateOf(FindMode(kPrivateModes, number));
  }
}

template <bool kOn>
void SetAnsiModes(VtEmulation& vt, const Sequence& s) {
  for (const int number : s.Parameters()) SetSettingMode(vt, FindMode(kAnsiModes, number), kOn);
}

template <bool kOn>
void SetPrivateModes(VtEmulation& vt, const Sequence& s) {
  for (const int number : s.Parameters()) SetPrivateMode(vt, number, kOn);
}

void ReportAnsiMode(VtEmulation& vt, const Sequence& s) {
  const bool absent = std::ranges::count(kAbsentAnsiModes, s[0]) != 0;
  const ModeState state = absent ? ModeState::AlwaysReset : StateOf(FindMode(kAnsiModes, s[0]));
  vt.terminal.Report(kCsi + base::Format("%d;%d$y", s[0], static_cast<int>(state)));
}

void ReportPrivateMode(VtEmulation& vt, const Sequence& s) {
  vt.terminal.Report(kCsi + base::Format("?%d;%d$y", s[0], static_cast<int>(PrivateModeState(vt, s[0]))));
}

void SelectControlWidth(VtEmulation& vt, bool eightBit) {
  if (vt.terminal.Family() != TerminalFamily::Vt) return;
  vt.terminal.Set(SettingId::TerminalType, eightBit ? TerminalType::Vt400Eight : TerminalType::Vt400Seven);
}

void SelectOperatingLevel(VtEmulation& vt, const Sequence& s) {
  constexpr int kVt100Level = 61;
  constexpr int kHighestLevel = 65;
  constexpr int kSevenBitControls = 1;
  if (s[0] < kVt100Level || s[0] > kHighestLevel || vt.terminal.Family() != TerminalFamily::Vt) return;
  if (s[0] == kVt100Level) {
    vt.terminal.Set(SettingId::TerminalType, TerminalType::Vt102);
  } else {
    SelectControlWidth(vt, s[1] != kSevenBitControls);
  }
  vt.terminal.SoftTerminalReset();
}

void SetColumnsPerPage(VtEmulation& vt, const Sequence& s) {
  const int columns = s.Or(0, kNarrowColumns);
  if (columns >= kNarrowColumns && columns <= kMaximumColumns) vt.terminal.Set(SettingId::DisplayColumns, columns);
}

// The screen is as high as the page, so both lengths set the rows. Smaller numbers than 24 are
// window operations of other terminals.
void SetLinesPerPage(VtEmulation& vt, const Sequence& s) {
  constexpr int kShortestPage = 24;
  if (s[0] < kShortestPage) return;
  SetSettingInternal(SettingId::LinesPerScreen, std::min(s[0], kMaximumRows));
  vt.terminal.Set(SettingId::DisplayRows, std::min(s[0], kMaximumRows));
}

void SelectStatusLineType(VtEmulation& vt, const Sequence& s) {
  const auto type = static_cast<HostStatusLine>(s[0]);
  if (s[0] > static_cast<int>(HostStatusLine::HostWritable)) return;
  if (type != HostStatusLine::HostWritable) vt.terminal.Set(SettingId::StatusLineActive, false);
  vt.terminal.Set(SettingId::HostStatusLine, type);
}

void SelectActiveDisplay(VtEmulation& vt, const Sequence& s) {
  const bool writable = GetSettingAs<HostStatusLine>(SettingId::HostStatusLine) == HostStatusLine::HostWritable;
  if (s[0] <= 1) vt.terminal.Set(SettingId::StatusLineActive, s[0] == 1 && writable);
}

void SecureReset(VtEmulation& vt, const Sequence& s) {
  const int confirmation = s[0];
  const bool confirm = s.count > 0;
  vt.terminal.HardTerminalReset(false);
  if (confirm) vt.terminal.Report(kCsi + base::Format("%d*q", confirmation));
}

constexpr VtFunction kFunctions[] = {
    {"[h", Vt100, SetAnsiModes<true>},                                                     // SM
    {"[l", Vt100, SetAnsiModes<false>},                                                    // RM
    {"[?h", Vt100, SetPrivateModes<true>},                                                 // DECSET
    {"[?l", Vt100, SetPrivateModes<false>},                                                // DECRST
    {"[$p", Vt400, ReportAnsiMode},                                                        // DECRQM
    {"[?$p", Vt400, ReportPrivateMode},                                                    // DECRQM
    {"=", Vt100, [](auto& vt, auto&) { vt.terminal.Set(SettingId::KeypadMode, true); }},   // DECKPAM
    {">", Vt100, [](auto& vt, auto&) { vt.terminal.Set(SettingId::KeypadMode, false); }},  // DECKPNM
    {" F", Vt400, [](auto& vt, auto&) { SelectControlWidth(vt, false); }},                 // S7C1T
    {" G", Vt400, [](auto& vt, auto&) { SelectControlWidth(vt, true); }},                  // S8C1T
    {"[\"p", Vt100, SelectOperatingLevel},                                                 // DECSCL
    {"[$|", Vt400, SetColumnsPerPage},                                                     // DECSCPP
    {"[t", Vt400, SetLinesPerPage},                                                        // DECSLPP
    {"[*|", Vt400, SetLinesPerPage},                                                       // DECSNLS
    {"[$~", Vt400, SelectStatusLineType},                                                  // DECSSDT
    {"[$}", Vt400, SelectActiveDisplay},                                                   // DECSASD
    {"[!p", Vt400, [](auto& vt, auto&) { vt.terminal.SoftTerminalReset(); }},              // DECSTR
    {"c", Vt100, [](auto& vt, auto&) { vt.terminal.HardTerminalReset(false); }},           // RIS
    {"[+p", Vt400, SecureReset},                                                           // DECSR
};

}  // namespace

VtFunctions ModeFunctions() { return kFunctions; }

}  // namespace terminal::vt
