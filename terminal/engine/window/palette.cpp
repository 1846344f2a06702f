/*
 * Turns a cell's attributes into the text and background colours to paint it with, by one of two
 * models that the UseAnsiColor setting chooses: colour numbers from the cell or the screen, or a
 * table indexed by the video bits. Either way the numbers are looked up at paint time in that
 * model's own palette, so a changed entry also recolours text that is already there. Palettes and
 * table are one shared state behind Colors(); a second one holds the GDI palette for 8-bit
 * displays.
 */
#include "terminal/engine/window/palette.h"

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"

namespace terminal {
namespace {

constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kWhite = 15;

constexpr ColorPalette kSessionPalette = {RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                          RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
                                          RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
                                          RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// The order differs from the session palette: number 1 is dark blue here and dark red there, and 7
// and 8 exchange the two greys. A number means nothing without its palette.
constexpr ColorPalette kAnsiPalette = {RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
                                       RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
                                       RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
                                       RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};

// Gives a reference, so that a write lands in the palette in use and leaves the other alone.
ColorPalette& ActivePalette() {
  return IsSettingOn(SettingId::UseAnsiColor) ? Colors().ansiPalette : Colors().sessionPalette;
}

bool IsColorNumber(int number) { return number >= 0 && number < kPaletteSize; }

COLORREF EntryOf(int number) { return IsColorNumber(number) ? ActivePalette()[number] : RGB(0, 0, 0); }

// Each channel is averaged by itself and rounded down: 255 and 0 give 127.
COLORREF Halfway(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// While blinking text really blinks, it does without the bright background that otherwise marks it.
CellColors AnsiColors(CellAttributes attributes) {
  // A cell with default colours takes the screen's present pair, so it follows later changes of
  // that pair.
  ColorPair pair = HasDefaultColors(attributes) ? Engine().colors.screen : ColorsOf(attributes);
  if ((attributes & attribute::kBlink) && IsSettingOn(SettingId::BlinkCharacters)) pair.background &= ~kBrightColor;
  return {EntryOf(pair.foreground), EntryOf(pair.background)};
}

CellColors AttributeColors(CellAttributes attributes) {
  // The mask keeps the index inside the table, which has kVideo + 1 entries.
  const AttributeColorEntry entry = Colors().attributeColors[attributes & attribute::kVideo];
  return {EntryOf(entry.foreground), EntryOf(entry.background)};
}

}  // namespace

TerminalColors& Colors() {
  static TerminalColors colors{kSessionPalette, kAnsiPalette, MonoAttributeColors()};
  return colors;
}

const ColorPalette& DefaultSessionPalette() { return kSessionPalette; }
const ColorPalette& StandardAnsiColors() { return kAnsiPalette; }

RgbTriple GetPaletteColor(int number) {
  const COLORREF color = EntryOf(number);
  return {GetBValue(color), GetGValue(color), GetRValue(color)};
}

void SetPaletteEntry(int number, COLORREF color) {
  if (!IsColorNumber(number)) return;
  ActivePalette()[number] = color;
  InvalidateTerminal();
}

void ResetPalette() {
  if (IsSettingOn(SettingId::UseAnsiColor)) {
    BuildStandardPalette();
  } else {
    // Only the palette in use is restored; changes to the other one survive.
    Colors().sessionPalette = kSessionPalette;
  }
  InvalidateTerminal();
}

void BuildStandardPalette() {
  // The colours that the host chose refer to the palette that is being replaced.
  Engine().ResetAnsiColors();
  // The entries become what the display can really show, so they may differ from
  // StandardAnsiColors().
  const win::WindowDc dc{DisplayWindow()};
  std::ranges::transform(kAnsiPalette, Colors().ansiPalette.begin(),
                         [&](COLORREF color) { return GetNearestColor(dc, color); });
}

AttributeColorTable MonoAttributeColors() {
  AttributeColorTable table;
  for (size_t video = 0; video < table.size(); ++video) {
    table[video] =
        (video & attribute::kReverse) ? AttributeColorEntry{kWhite, kBlack} : AttributeColorEntry{kBlack, kWhite};
  }
  return table;
}

void InitMonoAttributeColors() { Colors().attributeColors = MonoAttributeColors(); }

void SetDisabledTextColor(bool deepDisplay) {
  // Writes entry 7 of the session palette whichever model is in use, replacing any colour set
  // there before.
  Colors().sessionPalette[kGrey] = deepDisplay ? RGB(110, 110, 110) : kSessionPalette[kGrey];
}

CellColors ColorsOfCell(CellAttributes attributes, bool blinkedOut) {
  const bool ansi = IsSettingOn(SettingId::UseAnsiColor);
  CellColors colors = ansi ? AnsiColors(attributes) : AttributeColors(attributes);
  // A light screen exchanges the attribute colours; the colours that the host chose stand as they are.
  if (!ansi && IsSettingOn(SettingId::InverseVideo)) std::swap(colors.text, colors.background);
  // Dimming comes after the exchange, and hiding last, so that hidden text matches the final
  // background. Dim black on white gives text of 127 in each channel.
  if (!ansi && (attributes & attribute::kDim)) colors.text = Halfway(colors.text, colors.background);
  if (blinkedOut || (!ansi && (attributes & attribute::kInvisible))) colors.text = colors.background;
  return colors;
}

namespace {

struct AppPalette {
  win::Palette palette;
  // Kept apart from the palette because null is a valid result; without it, a display that needs
  // no palette would be probed at every request.
  bool probed = false;
};
AppPalette& TheAppPalette() {
  static AppPalette state;
  return state;
}

}  // namespace

void SetAppPalette(HPALETTE palette) {
  TheAppPalette().palette = win::Palette{palette};
  TheAppPalette().probed = true;
}

void ProbeHalftonePalette() {
  const win::WindowDc screen;
  constexpr int kPaletteDepth = 8;
  // Depth is bits per pixel times planes, so 8 by 1 and 1 by 8 both count as eight bits.
  const bool eightBitPalette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0 &&
                               GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) == kPaletteDepth;
  SetAppPalette(eightBitPalette ? CreateHalftonePalette(screen) : nullptr);
}

HPALETTE GetAppPalette() {
  if (!TheAppPalette().probed) ProbeHalftonePalette();
  return TheAppPalette().palette;
}

bool SelectAppPalette(HDC dc) {
  if (!GetAppPalette()) return false;
  SelectPalette(dc, GetAppPalette(), FALSE);
  // Also false when realising fails. The palette stays selected in the device context, and the one
  // it replaced is not handed back.
  return RealizePalette(dc) != GDI_ERROR;
}

COLORREF GetNearestPaletteColor(COLORREF color) {
  color &= 0x00FFFFFF;
  if (!GetAppPalette() || !DisplayWindow()) return color;
  const win::WindowDc dc{DisplayWindow()};
  return GetNearestColor(dc, color);
}

}  // namespace terminal
