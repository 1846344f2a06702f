// The measurements and abilities of the Windows display.
#pragma once

#include <windows.h>

#include <optional>

#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/protocol/constants.h"

namespace xserver {

struct DisplayMetrics {
  HWND taskbar = nullptr;
  BoxRec workArea;  // the screen less a taskbar that does not hide itself
  Offset screenSize;
  Offset pixelsPerInch;
  Offset minimumTrackSize;
  Offset frameSize;
  Offset cursorSize;
  int captionHeight = 0;
  Offset borderSize;
  // Where the screen window's client area starts; 0 when that window has no frame.
  Offset clientOffset;
  int clientOffsetWithCaption = 0;
  Offset scrollBarSize;  // the width of a vertical one, the height of a horizontal one
  int planes = 0;
  int bitsPerPixel = 0;
  int colors = 0;
  int rasterCapabilities = 0;
  int paletteSize = 0;
  int reservedPaletteEntries = 0;

  bool HasPalette() const { return (rasterCapabilities & RC_PALETTE) != 0; }
  bool operator==(const DisplayMetrics&) const = default;
};

// As of the last UpdateWorkArea or WorkAreaChanged.
const DisplayMetrics& Display();
DisplayMetrics ComputeDisplayMetrics();
void UpdateWorkArea();
// Measures again; true when anything differs.
bool WorkAreaChanged();

// A device context of the display, for asking questions and making compatible bitmaps.
HDC DisplayDC();

inline bool OnWindows95() { return frontendHooks.GetWindowsPlatform() == WindowsPlatform::Windows95; }
inline bool OnWindowsNT() { return frontendHooks.GetWindowsPlatform() == WindowsPlatform::NT; }

// Displays up to this depth are drawn on with palette indices.
inline constexpr int kMaxIndexedDepth = 8;
inline constexpr int kTrueColorDepth = 24;

int gdiGetScreenDepth();
// How the colour table of a DIB of palette indices is read: as the indices of the system palette where that palette
// is the device's own (an 8-bit display off Windows 95/98), else as those of the palette selected into the DC.
UINT gdiDibColorUse();

// Bit n stands for visual class n; 0 when the display is of no use.
unsigned gdiVisualClassMask();
constexpr unsigned ClassBit(VisualClass visualClass) { return 1u << static_cast<int>(visualClass); }
// The configured class when the display supports it, otherwise the best that it does; none when the display supports
// no class at all.
std::optional<VisualClass> gdiDefaultVisualClass();
// The depth that the X screen gets: 8 on a deeper display when PseudoColor is emulated.
int gdiRootDepth();

}  // namespace xserver
