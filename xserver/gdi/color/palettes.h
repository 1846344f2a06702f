// On a palette display an X pixel is an index of the Windows system palette. Drawing names those indices through an
// explicit palette, and the installed colormap is a logical palette laid out so that, in the foreground, its entries
// land on the indices of their pixels.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "base/win/handles.h"
#include "xserver/core/records/colormap.h"

namespace xserver {

struct ServerPalettes {
  win::Palette monochrome;
  win::Palette indices;  // entry i names index i of the system palette

  // On a palette display: the installed colormap, from the first pixel after the lower static colours.
  win::Palette colormap;
  std::vector<PALETTEENTRY> entries;  // room for the whole system palette
  int usedEntries = 0;
  bool entriesChanged = false;  // since the system palette was last fitted

  ColormapRec* installed = nullptr;
  HWND window = nullptr;  // the X window that last realised the colormap in the foreground
  bool noStatic = false;  // Windows has given up its static colours
};

inline ServerPalettes serverPalettes;

bool gdiInitPalettes(VisualClass defaultClass);
void gdiFreePalettes();
win::Palette MakePalette(std::span<const PALETTEENTRY> entries);

// What to select for drawing at that depth; null on a display that needs none.
HPALETTE gdiDrawingPalette(int depth);

// Whether the static colours of Windows stay in the colormap; otherwise only black and white do.
bool KeepsStaticColors(const ColormapRec& colormap);
int gdiStaticColorCount(const ColormapRec& colormap);
// The pixel after the last writable cell in use, the upper static colours apart.
int UsedPixelCount(const ColormapRec& colormap);

// Brings the entries for those pixels of the installed colormap up to date.
void gdiUpdatePalette(int firstPixel, int count);
void gdiUpdateWholePalette();
// Changes entries of the palette in place; false when they do not all lie in it.
bool gdiAnimateColors(std::span<const ColorItem> items);
// After cells were freed.
void gdiShrinkPalette();

// Selects a palette into a device context and realises it, for a scope.
class RealizedPalette {
 public:
  RealizedPalette(HDC dc, HPALETTE palette, bool background = false)
      : dc_(dc), earlier_(SelectPalette(dc, palette, background)), changed_(RealizePalette(dc)) {}
  RealizedPalette(const RealizedPalette&) = delete;
  RealizedPalette& operator=(const RealizedPalette&) = delete;
  ~RealizedPalette() { SelectPalette(dc_, earlier_, TRUE); }

  UINT ChangedEntries() const { return changed_ == GDI_ERROR ? 0 : changed_; }

 private:
  HDC dc_;
  HPALETTE earlier_;
  UINT changed_;
};

// Has the window's own device context, if it is an X window's, realise its palette again before it draws.
void gdiMarkPaletteStale(HWND window);

}  // namespace xserver
