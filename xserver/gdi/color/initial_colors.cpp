/*
 * Fills the cells of a new colormap according to its visual class and to whether the display has a
 * palette. TrueColor channels get ramps, writable cells without a palette are left alone, and the
 * rest start from the display's own colours. On a palette display the static cells go in first,
 * because the grey ramp and the colour cube reckon with the places left between them. The
 * display's colours are read through serverPalettes.indices, so gdiInitPalettes has to come
 * before.
 */
#include "xserver/gdi/color/initial_colors.h"

#include "base/scope_guard.h"
#include "xserver/core/colors/color_allocation.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr unsigned kFullIntensity = 0xFFFF;
constexpr int kNoPresetCells = 2;

// How the number of a colour is divided among red, green and blue.
struct ColorCube {
  int fewestEntries;
  int bits[kComponentCount];
};

// Tried in order. The first row makes 256 colours and is taken from 236 usable cells up; the
// second makes 16 and, asking for 0 cells, matches whenever the first does not.
constexpr ColorCube kColorCubes[] = {{236, {3, 3, 2}}, {0, {1, 2, 1}}};

// `level` of `highest` as an intensity with only that many significant bits.
uint16_t Intensity(unsigned level, unsigned highest, int bits) {
  // For 1 of 3 at 5 bits, 21845 is cut to 10 of 31, which spread over the full range gives 21140.
  // Level 0 stays 0 and the highest level stays 65535.
  const unsigned reduced = level * kFullIntensity / highest >> (16 - bits);
  return static_cast<uint16_t>(reduced * kFullIntensity / ((1u << bits) - 1));
}

int CellCount(const ColormapRec& colormap) { return static_cast<int>(colormap.red.entries.size()); }

void Allocate(ColormapRec& colormap, int cell, Rgb color) {
  auto pixel = static_cast<Pixel>(cell);
  AllocColor(colormap, color, pixel, 0);
}

std::vector<Rgb> DisplayColors(int count) {
  // The entries of this palette are explicit system indices, so PALETTEINDEX(n) names system entry
  // n while it is selected.
  const RealizedPalette realized{DisplayDC(), serverPalettes.indices};
  std::vector<Rgb> colors;
  for (int index = 0; index < count; ++index)
    colors.push_back(RgbOf(GetNearestColor(DisplayDC(), PALETTEINDEX(index))));
  return colors;
}

void gdiPresetStaticCells(ColormapRec& colormap) {
  if (!colormap.isDefault && ActiveSetting(Setting::PresetStaticCells) == kNoPresetCells) return;
  const base::ScopedValue preset{presettingStaticCells, true};
  const std::vector<Rgb> colors = DisplayColors(CellCount(colormap));
  for (int index = 0; index < gdiStaticColorCount(colormap) / 2; ++index) {
    // Works inwards from both ends: with 256 cells and 20 static colours, cells 0 to 9 and 255
    // down to 246. With 2 it is cells 0 and 255 alone.
    for (const int cell : {index, CellCount(colormap) - 1 - index}) Allocate(colormap, cell, colors[cell]);
  }
}

void FillGreyRamp(ColormapRec& colormap) {
  const int statics = gdiStaticColorCount(colormap) / 2;
  const int greys = CellCount(colormap) - 2 * statics;
  for (int index = 0; index < greys; ++index) {
    // Dividing by greys + 1 keeps black and full white out of the ramp, as they belong to the end
    // cells. With 254 greys the values run from 257 to 65278 in steps of 257.
    const auto grey = static_cast<uint16_t>((index + 1) * kFullIntensity / (greys + 1));
    Allocate(colormap, statics + index, {grey, grey, grey});
  }
}

void FillColorCube(ColormapRec& colormap) {
  const int usable = CellCount(colormap) - gdiStaticColorCount(colormap) / 2 * 2;
  // Without the max, a colormap with fewer cells than static colours would match no row, and the
  // end would be dereferenced.
  const ColorCube& cube = *std::ranges::find_if(
      kColorCubes, [&](const ColorCube& row) { return row.fewestEntries <= std::max(usable, 0); });
  // Red takes the lowest bits: 83 in the 3-3-2 cube is red 3, green 2 and blue 1. With 254 usable
  // cells, the numbers 0 to 255 run through the whole cube, its black and white included.
  for (int number = 0; number <= usable + 1; ++number) {
    Rgb color{};
    for (int component = 0, shift = 0; component < kComponentCount; shift += cube.bits[component++]) {
      const unsigned highest = (1u << cube.bits[component]) - 1;
      color.*kComponents[component] = Intensity(number >> shift & highest, highest, colormap.visual->bitsPerRgb);
    }
    Allocate(colormap, 0, color);
  }
}

void FillTrueColor(ColormapRec& colormap) {
  constexpr int kHighColorDepth = 16;
  constexpr int kHighColorBits = 5;
  const bool highColor = gdiGetScreenDepth() == kHighColorDepth;
  for (const Channel& channel : Channels{colormap}) {
    const unsigned highest = channel.mask >> channel.shift;
    for (unsigned index = 0; ColorEntry & entry : channel.Entries()) {
      // Entries past the channel's range repeat its highest level. On a 16-bit screen eight
      // neighbouring levels share a value: 200 to 207 all give 52850.
      const unsigned level = std::min(index++, highest);
      const uint16_t value = highColor
                                 ? Intensity(level >> (8 - kHighColorBits), (1u << kHighColorBits) - 1, kHighColorBits)
                                 : Intensity(level, highest, colormap.visual->bitsPerRgb);
      entry.local = {value, value, value};
      if (!Display().HasPalette()) entry.refcnt = kAllocPrivate;
    }
  }
}

}  // namespace

void FillInitialColors(ColormapRec& colormap) {
  if (colormap.visualClass == VisualClass::TrueColor) return FillTrueColor(colormap);
  const bool writable = IsDynamicClass(colormap.visualClass);
  if (!Display().HasPalette()) {
    if (writable) return;
    for (int cell = 0; const Rgb& color : DisplayColors(CellCount(colormap))) Allocate(colormap, cell++, color);
    return;
  }

  if (writable) {
    // Only the local colour is set, so this step allocates nothing and the cells stay available to
    // clients.
    for (size_t cell = 0; const Rgb& color : DisplayColors(CellCount(colormap)))
      colormap.red.entries[cell++].local = color;
  }
  if (!colormap.allAllocated) gdiPresetStaticCells(colormap);
  if (colormap.visualClass == VisualClass::StaticGray) FillGreyRamp(colormap);
  if (colormap.visualClass == VisualClass::StaticColor) FillColorCube(colormap);
}

}  // namespace xserver
