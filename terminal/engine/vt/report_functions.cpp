// Device attributes, status reports and the reports of single settings.
#include "base/text.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;
using base::Format;

struct Identity {
  std::string_view attributes;
  int model;
};

// In the order of the DAResponse setting.
constexpr Identity kIdentities[] = {
    {"1;2", 0},                          // VT100
    {"1;0", 0},                          // VT101
    {"6", 0},                            // VT102
    {"62;1;2;6;7;8;9", 1},               // VT220
    {"63;1;2;6;7;8;9", 24},              // VT320
    {"64;1;2;6;7;8;9;15;18;21", 41},     // VT420
    {"64;1;2;6;7;8;9;15;18;21;22", 41},  // ZYV
    {"18;2", 0},                         // VT80
    {"5;2", 0},                          // VT100J
    {"15", 0},                           // VT102J
    {"62;1;2;5;6;7;8", 1},               // VT220J
    {"62;1;2;5;6;7;8;10;11", 1},         // VT282
    {"63;1;2;5;6;7;8;10;15", 32},        // VT382
};

const Identity& CurrentIdentity() {
  return kIdentities[std::min<size_t>(GetSetting(SettingId::TerminalId), std::size(kIdentities) - 1)];
}

void PrimaryAttributes(VtEmulation& vt, const Sequence& s) {
  if (s[0] == 0) vt.terminal.Report(kCsi + "?" + std::string{CurrentIdentity().attributes} + "c");
}

void SecondaryAttributes(VtEmulation& vt, const Sequence& s) {
  if (s[0] == 0) vt.terminal.Report(kCsi + Format(">%d;10;0c", CurrentIdentity().model));
}

void TertiaryAttributes(VtEmulation& vt, const Sequence& s) {
  if (s[0] == 0) vt.terminal.Report(kDcs + "!|00000000" + kSt);
}

std::string CursorPosition(const Screen& screen) {
  const CellRect area = screen.AddressableArea();
  return Format("%d;%d", std::max(screen.Row() - area.top, 0) + 1, std::max(screen.Column() - area.left, 0) + 1);
}

enum StatusRequest {
  kOperatingStatus = 5,
  kCursorPosition = 6,
  kPrinter = 15,
  kUserKeys = 25,
  kKeyboard = 26,
  kMacroSpace = 62,
  kMacroChecksum = 63,
  kDataIntegrity = 75,
  kSessions = 85,
};

void DeviceStatus(VtEmulation& vt, const Sequence& s) {
  if (s[0] == kOperatingStatus) vt.terminal.Report(kCsi + "0n");
  if (s[0] == kCursorPosition) vt.terminal.Report(kCsi + CursorPosition(vt.screen) + "R");
}

std::string KeyboardStatus() {
  // The dialects of the keyboard report, in the order of the NationalReplacementSet setting.
  constexpr int kDialects[] = {1, 8, 6, 14, 4, 7, 9, 13, 16, 15, 12, 11, 2};
  return Format("?27;%d;0;1n",
                kDialects[std::min<size_t>(GetSetting(SettingId::NationalReplacementSet), std::size(kDialects) - 1)]);
}

unsigned MacroChecksum(const VtState& state) {
  unsigned sum = 0;
  for (const std::string& macro : state.macros) {
    for (const char c : macro) sum += static_cast<uint8_t>(c);
  }
  return -sum & UINT16_MAX;
}

std::string PrivateStatus(const VtEmulation& vt, const Sequence& s) {
  constexpr size_t kMacroSpaceUnit = 16;
  switch (s[0]) {
    case kCursorPosition:
      return kCsi + "?" + CursorPosition(vt.screen) + Format(";%dR", vt.screen.Page() + 1);
    case kPrinter:
      return kCsi + (IsSettingOn(SettingId::HavePrinter) ? "?10n" : "?13n");
    case kUserKeys:
      return kCsi + (IsSettingOn(SettingId::UserDefinedKeysLocked) ? "?21n" : "?20n");
    case kKeyboard:
      return kCsi + KeyboardStatus();
    case kMacroSpace:
      return kCsi + std::to_string((VtState::kMacroSpace - vt.state.MacroBytes()) / kMacroSpaceUnit) + "*{";
    case kMacroChecksum:
      return kDcs + Format("%d!~%04X", s[1], MacroChecksum(vt.state)) + kSt;
    case kDataIntegrity:
      return kCsi + "?70n";
    case kSessions:
      return kCsi + "?83n";
    default:
      return {};
  }
}

void PrivateDeviceStatus(VtEmulation& vt, const Sequence& s) {
  if (const std::string status = PrivateStatus(vt, s); !status.empty()) vt.terminal.Report(status);
}

// No parity, 8 bits, 9600 baud both ways.
void TerminalParameters(VtEmulation& vt, const Sequence& s) {
  if (s[0] <= 1) vt.terminal.Report(kCsi + Format("%d;1;1;112;112;1;0x", s[0] + 2));
}

void DisplayedExtent(VtEmulation& vt, const Sequence&) {
  const View& view = vt.terminal.view;
  const int top = std::max(view.TopLine() - vt.screen.PageTopLine(view.Page()), 0);
  vt.terminal.Report(
      kCsi + Format("%d;%d;%d;%d;%d\"w", view.Rows(), view.Columns(), view.LeftColumn() + 1, top + 1, view.Page() + 1));
}

struct ReportedSetting {
  std::string_view name;
  std::string (*parameters)(const Emulator& terminal);
};

std::string OneBasedPair(int first, int last) { return Format("%d;%d", first + 1, last + 1); }

constexpr ReportedSetting kReportedSettings[] = {
    {"m", RenditionParameters},
    {"r", [](auto& t) { return OneBasedPair(t.screen.Margins().top, t.screen.Margins().bottom); }},
    {"s", [](auto& t) { return OneBasedPair(t.screen.Margins().left, t.screen.Margins().right); }},
    {"t", [](auto& t) { return std::to_string(t.screen.PageRows()); }},
    {"*|", [](auto& t) { return std::to_string(t.screen.PageRows()); }},
    {"$|", [](auto& t) { return std::to_string(t.screen.Columns()); }},
    {"\"p", [](auto& t) { return std::string{t.Type() == TerminalType::Vt400Eight ? "64;0" : "64;1"}; }},
    {"\"q", [](auto& t) { return std::to_string(t.GetRendition().Has(attribute::kProtected)); }},
    {"$}", [](auto& t) { return std::to_string(t.screen.IsStatusLineActive()); }},
    {"$~", [](auto&) { return std::to_string(GetSetting(SettingId::HostStatusLine)); }},
    {"*x", [](auto&) { return std::string{IsSettingOn(SettingId::AttributeChangeExtent) ? "2" : "0"}; }},
    // The local functions and the modifier keys always have their factory behaviour.
    {"+q", [](auto&) { return std::string{"0;0"}; }},
    {"*}", [](auto&) { return std::string{"0;0"}; }},
    {"+r", [](auto&) { return std::string{"0;0"}; }},
};

// As on the terminal itself, and unlike in its manual, 1 marks a valid request.
void RequestSetting(VtEmulation& vt, const Sequence& s) {
  const auto setting = std::ranges::find(kReportedSettings, s.data, &ReportedSetting::name);
  if (setting == std::end(kReportedSettings)) return vt.terminal.Report(kDcs + "0$r" + kSt);
  vt.terminal.Report(kDcs + "1$r" + setting->parameters(vt.terminal) + std::string{setting->name} + kSt);
}

constexpr VtFunction kFunctions[] = {
    {"[c", Vt100, PrimaryAttributes},     // DA
    {"Z", Vt100, PrimaryAttributes},      // DECID
    {"[>c", Vt100, SecondaryAttributes},  // DA2
    {"[=c", Vt400, TertiaryAttributes},   // DA3
    {"[n", Vt100, DeviceStatus},          // DSR
    {"[?n", Vt100, PrivateDeviceStatus},  // DSR
    {"[x", Vt100, TerminalParameters},    // DECREQTPARM
    {"[\"v", Vt400, DisplayedExtent},     // DECRQDE
    {"P$q", Vt400, RequestSetting},       // DECRQSS
};

}  // namespace

VtFunctions ReportFunctions() { return kFunctions; }

}  // namespace terminal::vt
