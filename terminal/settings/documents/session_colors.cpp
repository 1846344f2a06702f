#include "terminal/settings/documents/session_colors.h"

#include "base/win/guards.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/palette.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/documents/session_parts.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr int kSettingTextsVersion = 2;
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Easier to tell from the light grey, where the display can show it.
constexpr COLORREF kDeepGrey = RGB(110, 110, 110);

bool IsDeepDisplay() {
  const win::WindowDc screen;
  return GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) > 8;
}

// A stored colour goes into the palette palette-relative, so that a palette display shows the nearest colour it has.
// A deep display shows the stored middle grey as the deeper one.
COLORREF SessionColorOf(std::uint32_t stored, bool deep) {
  constexpr std::uint32_t kRgbBits = 0x00FFFFFF;
  if (deep && stored == kGrey) return GetNearestPaletteColor(kDeepGrey);
  return (stored & kRgbBits) | kPaletteRelative;
}

void PutOptions(const StoredAttributeOptions& options) {
  PutSettingValue(Id::BlinkCharacters, options.blink, CurrentSettings(), kDocumentStore);
  PutSettingValue(Id::UnderlineCharacters, options.underline, CurrentSettings(), kDocumentStore);
  PutSettingValue(Id::BoldCharacters, options.bold, CurrentSettings(), kDocumentStore);
}

// The scheme of the profile that ColorSchemeName names; false when it has none or it is incomplete. The entries that
// an incomplete scheme did hold stay stored: the caller loads the session's own colours over them.
bool LoadColorScheme() {
  const std::string name = GetSettingString(Id::ColorSchemeName);
  StoredPalette defaults;
  std::ranges::copy(DefaultSessionPalette(), defaults.begin());
  const ColorScheme scheme = ReadColorScheme(
      [&](const char* section) { return GetProductProfileString(IDS_COLOR_SCHEME_FILE, section, name); }, defaults);
  for (size_t index = 0; index < scheme.attributes.size(); ++index)
    Colors().attributeColors[index] = {scheme.attributes[index].foreground, scheme.attributes[index].background};
  const bool deep = !scheme.palette.empty() && IsDeepDisplay();
  for (size_t index = 0; index < scheme.palette.size(); ++index) {
    const COLORREF color = deep && scheme.palette[index] == kGrey ? kDeepGrey : scheme.palette[index];
    SetPaletteEntry(static_cast<int>(index), GetNearestPaletteColor(color));
  }
  if (!scheme.complete) return false;
  StoredAttributeOptions options = scheme.options;
  // Once the program runs, the site's locks keep blinking and bold as they are.
  if (!App().state.Has(AppState::Starting)) {
    if (!IsSettingModifiable(Id::BlinkCharacters)) options.blink = IsSettingOn(Id::BlinkCharacters);
    if (!IsSettingModifiable(Id::BoldCharacters)) options.bold = IsSettingOn(Id::BoldCharacters);
  }
  PutOptions(options);
  InvalidateTerminal();
  return true;
}

}  // namespace

ColorContents TakeColors() {
  StoredPalette palette;
  StoredAttributeColors attributes;
  for (size_t index = 0; index < kStoredColorCount; ++index) {
    palette[index] = ToColorRef(GetPaletteColor(static_cast<int>(index)));
    attributes[index] = {Colors().attributeColors[index].background, Colors().attributeColors[index].foreground};
  }
  return {GetSettingString(Id::ColorSchemeName), palette, attributes,
          StoredAttributeOptions{IsSettingOn(Id::BlinkCharacters), IsSettingOn(Id::UnderlineCharacters),
                                 IsSettingOn(Id::BoldCharacters)}};
}

void PutColors(const ColorContents& contents) {
  const bool deep = IsDeepDisplay();
  for (size_t index = 0; index < kStoredColorCount; ++index) {
    if (contents.palette) SetPaletteEntry(static_cast<int>(index), SessionColorOf((*contents.palette)[index], deep));
    if (contents.attributes)
      Colors().attributeColors[index] = {(*contents.attributes)[index].foreground,
                                         (*contents.attributes)[index].background};
  }
  if (contents.options) PutOptions(*contents.options);
  SetSettingText(Id::ColorSchemeName, contents.schemeName.value_or(""));
  InvalidateTerminal();
}

void SaveModeValuesSetting() {
  const ColorContents colors = TakeColors();
  SetSettingText(Id::PaletteText, PaletteText(*colors.palette));
  SetSettingText(Id::AttributeColorsText, AttributeColorsText(*colors.attributes, kSettingTextsVersion));
  SetSettingText(Id::AttributeOptionsText, AttributeOptionsText(*colors.options));
}

void UseBuiltInColors() {
  InitMonoAttributeColors();
  Colors().sessionPalette = DefaultSessionPalette();
  SetDisabledTextColor(IsDeepDisplay());
  BuildStandardPalette();
  for (const SettingId id : {Id::BlinkCharacters, Id::UnderlineCharacters, Id::BoldCharacters}) {
    ResetSettingToDefault(id, CurrentSettings(), DefaultSet::BuiltIn, kDocumentStore);
  }
  InvalidateTerminal();
}

void ApplyColorSchemeName() {
  const std::string name = GetSettingString(Id::ColorSchemeName);
  const std::string own = LoadLangString(IDS_SESSION_SCHEME);
  InitMonoAttributeColors();
  if (name.empty() || name == LoadLangString(IDS_DEFAULT_SCHEME)) {
    UseBuiltInColors();
  } else if (name == own || !LoadColorScheme()) {
    const std::string options = GetSettingString(Id::AttributeOptionsText);
    PutColors({own, ParsePalette(GetSettingString(Id::PaletteText)),
               ParseAttributeColors(GetSettingString(Id::AttributeColorsText)),
               options.empty() ? std::nullopt : std::optional(ParseAttributeOptions(options))});
  }
  SaveModeValuesSetting();
}

}  // namespace terminal
