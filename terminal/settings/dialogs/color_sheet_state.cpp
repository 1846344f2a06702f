/*
 * Holds the state that the colour pages share while the display sheet runs, and copies it, the
 * palette and the related settings into a snapshot and back. The sheet takes a snapshot when it
 * opens and again after applying; cancelling hands the latest one to the restore. The flag word
 * mirrors settings only in the attribute colour model, so both directions leave it alone when ANSI
 * colours are in use.
 */
#include "terminal/settings/dialogs/color_sheet_state.h"

#include "base/path.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/settings/dialogs/color_documents.h"

namespace terminal {
namespace {

using Id = SettingId;

// InverseVideo is left out because its flag is treated apart: saving adds it by hand, and
// restoring keeps its current value.
constexpr std::pair<unsigned, SettingId> kFlagSettings[] = {{kBlinkFlag, Id::BlinkCharacters},
                                                            {kUnderlineFlag, Id::UnderlineCharacters},
                                                            {kBoldFlag, Id::BoldCharacters},
                                                            {kEditAllFlag, Id::EditAllAttributes}};

}  // namespace

// One object for the whole program, which outlives the sheet; the sheet clears it on opening.
ColorSheetState& SheetColors() {
  static ColorSheetState state;
  return state;
}

unsigned AttributeFlagsFromSettings() {
  unsigned flags = 0;
  for (const auto& [flag, id] : kFlagSettings) {
    if (IsSettingOn(id)) flags |= flag;
  }
  return flags;
}

ColorSnapshot SaveColorState() {
  ColorSheetState& state = SheetColors();
  // The values follow the member order of ColorSnapshot; the empty palette and the zero flags are
  // filled in below.
  ColorSnapshot snapshot{state.colorsChanged,
                         {},
                         Colors().attributeColors,
                         state.schemeName,
                         state.documentPath,
                         GetSettingString(Id::ColorSchemeName),
                         GetSettingString(Id::LinkedColors),
                         0};
  for (int number = 0; number < kPaletteSize; ++number) snapshot.palette[number] = ToColorRef(GetPaletteColor(number));
  // A colour document opened on the ANSI page brings attribute colours and options too.
  snapshot.flags = AttributeFlagsFromSettings() | (IsSettingOn(Id::InverseVideo) ? unsigned{kLightScreenFlag} : 0u);
  if (!IsSettingOn(Id::UseAnsiColor)) {
    state.flags = snapshot.flags;
    state.savedFlags = snapshot.flags & kStoredFlags;
  }
  return snapshot;
}

void RestoreColorState(const ColorSnapshot& snapshot) {
  ColorSheetState& state = SheetColors();
  state.colorsChanged = snapshot.colorsChanged;
  state.schemeName = snapshot.schemeName;
  state.documentPath = snapshot.documentPath;
  PutSettingText(Id::ColorSchemeName, snapshot.schemeSetting, CurrentSettings(), StoreFlag::Internal);
  SetSettingText(Id::LinkedColors, snapshot.linkedColors);
  // The session palette's colours are shown through the program's palette on a display that has one.
  const COLORREF relative = IsSettingOn(Id::UseAnsiColor) ? 0 : kPaletteRelative;
  for (int number = 0; number < kPaletteSize; ++number) SetPaletteEntry(number, snapshot.palette[number] | relative);
  Colors().attributeColors = snapshot.attributes;
  // The light screen is applied as soon as it is chosen and keeps its new value.
  const unsigned flags = (snapshot.flags & ~unsigned{kLightScreenFlag}) | (state.flags & kLightScreenFlag);
  // With 0x01 in the snapshot and the light screen now on (0x10), flags becomes 0x11 and the saved
  // copy 0x01.
  if (!IsSettingOn(Id::UseAnsiColor)) {
    state.flags = flags;
    state.savedFlags = flags & kStoredFlags;
  }
  for (const auto& [flag, id] : kFlagSettings) SetSetting(id, (snapshot.flags & flag) != 0);
  InvalidateTerminal();
}

void ClearColorSchemeName(ColorSnapshot& snapshot, HWND sheet) {
  ColorSheetState& state = SheetColors();
  // The snapshot takes the name shown just before the reset, so that a later restore brings that
  // one back to the page.
  snapshot.schemeName = state.schemeName;
  state.schemeName.clear();
  PutSettingText(Id::ColorSchemeName, "", CurrentSettings(), StoreFlag::Internal);
  UnlinkColors(sheet);
}

void ForgetSchemeName() { SheetColors().schemeName.clear(); }

std::string ColorSchemeNameFromPath(const std::string& path, size_t length) {
  // Without this, length - 1 would wrap round to the largest size_t.
  if (length == 0) return {};
  std::string name(base::StemOf(path));
  // One place is kept for the terminator: a length of 37 leaves at most 36 characters.
  if (name.size() >= length) name.resize(length - 1);
  return name;
}

}  // namespace terminal
