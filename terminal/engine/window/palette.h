// The colours of the terminal: two palettes of 16, and the colour pair of each combination of attributes.
#pragma once

#include <windows.h>

#include <array>

#include "terminal/engine/memory/cell.h"

namespace terminal {

inline constexpr int kPaletteSize = 16;
// Marks a colour to be shown by the nearest entry of the palette that is selected, where the display has one.
inline constexpr COLORREF kPaletteRelative = 0x02000000;
using ColorPalette = std::array<COLORREF, kPaletteSize>;

struct AttributeColorEntry {
  int foreground = 0;
  int background = 0;
  bool operator==(const AttributeColorEntry&) const = default;
};
// By the four video bits of an attribute word.
using AttributeColorTable = std::array<AttributeColorEntry, attribute::kVideo + 1>;

// A change shows at the next UpdateTerminal.
struct TerminalColors {
  ColorPalette sessionPalette;
  ColorPalette ansiPalette;
  AttributeColorTable attributeColors;
  bool operator==(const TerminalColors&) const = default;
};
TerminalColors& Colors();

const ColorPalette& DefaultSessionPalette();
const ColorPalette& StandardAnsiColors();

// A colour as the palette gives it out, blue first.
struct RgbTriple {
  BYTE blue = 0;
  BYTE green = 0;
  BYTE red = 0;
  bool operator==(const RgbTriple&) const = default;
};
constexpr COLORREF ToColorRef(RgbTriple color) { return RGB(color.red, color.green, color.blue); }

// These work on the palette of the colour model in use. A number out of range reads as black.
RgbTriple GetPaletteColor(int number);
void SetPaletteEntry(int number, COLORREF color);
void ResetPalette();

void BuildStandardPalette();
// Black text on white, and reverse text white on black.
AttributeColorTable MonoAttributeColors();
void InitMonoAttributeColors();
void SetDisabledTextColor(bool deepDisplay);

struct CellColors {
  COLORREF text;
  COLORREF background;
  bool operator==(const CellColors&) const = default;
};
// `blinkedOut` is the phase in which blinking text is hidden.
CellColors ColorsOfCell(CellAttributes attributes, bool blinkedOut = false);

// The program's palette: a halftone palette on a palette display of 8 bits per pixel, else null. It is probed on first
// use.
HPALETTE GetAppPalette();
void ProbeHalftonePalette();
// Deletes the palette there was and keeps this one, which counts as probed.
void SetAppPalette(HPALETTE palette);
// Selects and realises it; false when there is none.
bool SelectAppPalette(HDC dc);
// The colour the display will show for this one: the nearest in the program's palette where it has one. The
// palette-relative flag is cleared in any case.
COLORREF GetNearestPaletteColor(COLORREF color);

}  // namespace terminal
