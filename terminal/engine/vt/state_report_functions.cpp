// The reports that a host can hand back to restore a state: cursor information, tab stops and terminal state.
#include "base/text.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;
using base::Format;

enum PresentationReport { kCursorInformation = 1, kTabStops = 2 };
constexpr int kTerminalState = 1;

// A field of flags is one character: this one plus the flags.
constexpr char kNoFlags = '@';
constexpr CellAttributes kRenditionFlags[] = {attribute::kBold, attribute::kUnderline, attribute::kBlink,
                                              attribute::kReverse, attribute::kInvisible};
enum CursorFlag { kOrigin = 1, kSingleShift2 = 2, kSingleShift3 = 4, kWrapPending = 8 };

// The settings of the terminal state report, one byte each.
constexpr SettingId kStateSettings[] = {
    SettingId::InsertMode,           SettingId::LocalEcho,          SettingId::AutoLineFeed,
    SettingId::CursorKeyMode,        SettingId::SmoothScroll,       SettingId::InverseVideo,
    SettingId::EndOfLineWrap,        SettingId::AutoRepeat,         SettingId::AutoFormFeed,
    SettingId::PrintScrollingRegion, SettingId::CursorVisible,      SettingId::KeypadMode,
    SettingId::VtBackspaceSends,     SettingId::HorizontalCoupling, SettingId::VerticalCoupling,
    SettingId::PageCoupling,         SettingId::VerticalSplitMode,  SettingId::AttributeChangeExtent};

std::string CursorInformation(const Emulator& terminal) {
  const SavedCursor state = terminal.CaptureCursor();
  int rendition = 0;
  for (size_t bit = 0; bit < std::size(kRenditionFlags); ++bit)
    rendition |= state.rendition.Has(kRenditionFlags[bit]) << bit;
  const int flags = (state.origin ? kOrigin : 0) | (state.singleShift == 2 ? kSingleShift2 : 0) |
                    (state.singleShift == 3 ? kSingleShift3 : 0) | (state.cursor.wrapPending ? kWrapPending : 0);
  int sizes = 0;
  std::string designators;
  for (int slot = 0; slot < kCharsetSlots; ++slot) {
    sizes |= HasNinetySixCharacters(state.designations.slots[slot]) << slot;
    designators += DesignatorOf(terminal, slot);
  }
  return Format("%d;%d;%d;%c;%c;%c;%d;%d;%c;", state.cursor.row + 1, state.cursor.column + 1,
                terminal.screen.Page() + 1, kNoFlags + rendition, kNoFlags + state.rendition.Has(attribute::kProtected),
                kNoFlags + flags, state.designations.left, state.designations.right, kNoFlags + sizes) +
         designators;
}

void RestoreDesignators(Emulator& terminal, std::string_view designators, int sizes) {
  for (int slot = 0; slot < kCharsetSlots; ++slot) {
    const auto final = std::ranges::find_if(designators, [](char c) { return c >= '0'; });
    if (final == designators.end()) return;
    const size_t length = final - designators.begin() + 1;
    DesignateByName(terminal, slot, designators.substr(0, length), (sizes >> slot & 1) != 0);
    designators.remove_prefix(length);
  }
}

void RestoreCursorInformation(Emulator& terminal, std::string_view data) {
  enum { kRow, kColumn, kPage, kRendition, kProtection, kFlags, kLeft, kRight, kSizes, kDesignators, kFieldCount };
  const auto fields = base::Split(data, ';');
  if (fields.size() < kFieldCount) return;
  const auto number = [&](int field) { return int{base::ParseNumber<uint16_t>(fields[field]).value_or(0)}; };
  const auto flags = [&](int field) {
    return fields[field].empty() ? 0 : static_cast<uint8_t>(fields[field][0]) & ~kNoFlags;
  };

  SavedCursor state = terminal.CaptureCursor();
  state.cursor = {number(kRow) - 1, number(kColumn) - 1, (flags(kFlags) & kWrapPending) != 0};
  for (size_t bit = 0; bit < std::size(kRenditionFlags); ++bit) {
    state.rendition.Set(kRenditionFlags[bit], (flags(kRendition) >> bit & 1) != 0);
  }
  state.rendition.Set(attribute::kProtected, (flags(kProtection) & 1) != 0);
  state.origin = (flags(kFlags) & kOrigin) != 0;
  state.singleShift = (flags(kFlags) & kSingleShift2) ? 2 : (flags(kFlags) & kSingleShift3) ? 3 : 0;
  state.designations.left = number(kLeft) % kCharsetSlots;
  state.designations.right = number(kRight) % kCharsetSlots;
  terminal.SelectPage(number(kPage) - 1);
  terminal.ApplyCursor(state);
  RestoreDesignators(terminal, fields[kDesignators], flags(kSizes));
}

std::string TabStopList(const Emulator& terminal) {
  std::vector<std::string> stops;
  for (int column = 0; column < terminal.screen.Columns(); ++column) {
    if (terminal.tabs.IsSet(column)) stops.push_back(std::to_string(column + 1));
  }
  return base::Join(stops, "/");
}

void RestoreTabStops(Emulator& terminal, std::string_view data) {
  if (IsSettingOn(SettingId::UserFeaturesLocked)) return;
  terminal.tabs.ClearAll();
  for (const std::string_view stop : base::Split(data, '/'))
    terminal.tabs.Set(base::ParseNumber<uint16_t>(stop).value_or(0) - 1);
}

void RequestPresentationState(VtEmulation& vt, const Sequence& s) {
  if (s[0] == kCursorInformation) vt.terminal.Report(kDcs + "1$u" + CursorInformation(vt.terminal) + kSt);
  if (s[0] == kTabStops) vt.terminal.Report(kDcs + "2$u" + TabStopList(vt.terminal) + kSt);
}

void RestorePresentationState(VtEmulation& vt, const Sequence& s) {
  if (s[0] == kCursorInformation) RestoreCursorInformation(vt.terminal, s.data);
  if (s[0] == kTabStops) RestoreTabStops(vt.terminal, s.data);
}

void RequestTerminalState(VtEmulation& vt, const Sequence& s) {
  if (s[0] != kTerminalState) return;
  std::string state;
  for (const SettingId id : kStateSettings) state += Format("%02X", GetSetting(id));
  vt.terminal.Report(kDcs + "1$s" + state + kSt);
}

void RestoreTerminalState(VtEmulation& vt, const Sequence& s) {
  const auto state = DecodeHex(s.data);
  if (s[0] != kTerminalState || !state || state->size() != std::size(kStateSettings) ||
      IsSettingOn(SettingId::UserFeaturesLocked))
    return;
  for (size_t i = 0; i < state->size(); ++i) vt.terminal.Set(kStateSettings[i], (*state)[i] != 0);
}

constexpr VtFunction kFunctions[] = {
    {"[$w", Vt400, RequestPresentationState},  // DECRQPSR
    {"P$t", Vt400, RestorePresentationState},  // DECRSPS
    {"[$u", Vt400, RequestTerminalState},      // DECRQTSR
    {"P$p", Vt400, RestoreTerminalState},      // DECRSTS
};

}  // namespace

VtFunctions StateReportFunctions() { return kFunctions; }

}  // namespace terminal::vt
