// What the colour pages of the display setup sheet share while it runs: the display option flags that the attribute
// colour page edits, the scheme name it shows, and the snapshot that Cancel puts back.
#pragma once

#include <string>

#include "terminal/engine/window/palette.h"

namespace terminal {

// The bits of the word that mirrors the colour-related settings while the sheet runs.
enum AttributeFlag : unsigned {
  kBlinkFlag = 0x01,        // BlinkCharacters
  kUnderlineFlag = 0x02,    // UnderlineCharacters
  kBoldFlag = 0x04,         // BoldCharacters
  kEditAllFlag = 0x08,      // EditAllAttributes
  kLightScreenFlag = 0x10,  // InverseVideo
};
// What colour schemes and documents keep of the flags, and what OK compares.
inline constexpr unsigned kStoredFlags = kBlinkFlag | kUnderlineFlag | kBoldFlag;

struct ColorSheetState {
  unsigned flags = 0;
  unsigned savedFlags = 0;  // the stored ones as the sheet opened or was last applied
  bool colorsChanged = false;
  std::string schemeName;
  std::string documentPath;  // of the colour document last opened or saved
};
ColorSheetState& SheetColors();

// The flags as the settings are now.
unsigned AttributeFlagsFromSettings();

struct ColorSnapshot {
  bool colorsChanged = false;
  ColorPalette palette{};
  AttributeColorTable attributes{};
  std::string schemeName;
  std::string documentPath;
  std::string schemeSetting;  // ColorSchemeName
  std::string linkedColors;
  unsigned flags = 0;
};
// In the attribute colour model it also makes the flags and their saved copy those of the settings.
ColorSnapshot SaveColorState();
void RestoreColorState(const ColorSnapshot& snapshot);

// After a reset: the colours no longer are those of a scheme or a linked document, and the caption of the sheet no
// longer names one.
void ClearColorSchemeName(ColorSnapshot& snapshot, HWND sheet);
// After a change by hand: the colours no longer are a scheme's. A linked document stays linked, so that OK can ask
// whether the change goes there.
void ForgetSchemeName();

// The name under which a colour document is shown: its file name without folder and extension, cut to fit a text of
// `length` characters with its terminator.
std::string ColorSchemeNameFromPath(const std::string& path, size_t length);
inline constexpr size_t kSchemeNameLength = 37;

}  // namespace terminal
