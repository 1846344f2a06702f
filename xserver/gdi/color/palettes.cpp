/*
 * Builds the logical palettes and keeps serverPalettes.entries in step with the installed
 * colormap, between gdiInitPalettes and gdiFreePalettes. Entry n stands for pixel n plus half the
 * static count, because the palette leaves out the static colours at the low end. gdiUpdatePalette
 * copies cells into entries and makes a new palette object when the size or the flags change.
 * gdiAnimateColors changes colours in place, and refuses when a pixel has no entry in use.
 */
#include "xserver/gdi/color/palettes.h"

#include <bit>
#include <cstring>

#include "base/win/guards.h"
#include "xserver/core/colors/channels.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {
namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr int kSizeWithoutPalette = 256;
constexpr int kSmallestPalette = 32;
constexpr int kBlackAndWhite = 2;

int SystemPaletteSize() { return Display().HasPalette() ? Display().paletteSize : kSizeWithoutPalette; }

// PC_RESERVED lets AnimatePalette change an entry later. PC_NOCOLLAPSE gives it an unused place,
// if there is one, instead of matching it to a colour already in the system palette.
BYTE EntryFlags(VisualClass visualClass) { return IsDynamicClass(visualClass) ? PC_RESERVED : PC_NOCOLLAPSE; }

PALETTEENTRY EntryOf(COLORREF color, BYTE flags) {
  return {GetRValue(color), GetGValue(color), GetBValue(color), flags};
}

// A circle of hues in six segments, and then a ramp of greys.
std::vector<PALETTEENTRY> gdiDefaultPaletteColors(int size, BYTE flags) {
  constexpr double kDim = 50;
  constexpr double kRange = 150;
  constexpr int kRed = 0, kGreen = 1, kBlue = 2;
  constexpr std::pair<int, int> kSegments[] = {{kBlue, -1}, {kGreen, 1},  {kRed, -1},
                                               {kBlue, 1},  {kGreen, -1}, {kRed, 1}};
  // For 256 entries there are 36 steps to a segment. With its corner each segment adds 37 colours,
  // 222 in all, and the grey loop fills up the rest.
  const int steps = size / 7;
  const int greySteps = size - 6 * steps;

  std::vector<PALETTEENTRY> entries;
  double color[] = {kDim + kRange, kDim, kDim + kRange};
  const auto add = [&] {
    entries.push_back(
        {static_cast<BYTE>(color[kRed]), static_cast<BYTE>(color[kGreen]), static_cast<BYTE>(color[kBlue]), flags});
  };
  for (const auto& [channel, direction] : kSegments) {
    const double start = color[channel];
    add();
    for (int step = 1; step <= steps; ++step) {
      color[channel] = start + direction * kRange * step / steps;
      add();
    }
  }
  for (int step = 1; std::ssize(entries) < size; ++step) {
    add();
    std::ranges::fill(color, kDim + step * kRange / greySteps);
  }
  // Small sizes overshoot: 16 gives 2 steps and so 18 segment colours, which are cut back here.
  entries.resize(size);
  return entries;
}

// Where the static colours are given up, they stay as they are until a client takes their cells.
void CopyStaticColors(std::span<PALETTEENTRY> entries) {
  const int half = Display().reservedPaletteEntries / 2;
  if (half <= 1) return;
  for (const int first : {1, static_cast<int>(entries.size()) - half}) {
    // GetSystemPaletteEntries overwrites whole entries, so the flags are saved first and put back
    // afterwards.
    const BYTE flags = entries[first].peFlags;
    GetSystemPaletteEntries(DisplayDC(), first, half - 1, &entries[first]);
    for (PALETTEENTRY& entry : entries.subspan(first, half - 1)) entry.peFlags = flags;
  }
}

bool CreateColormapPalette(VisualClass defaultClass) {
  ServerPalettes& palettes = serverPalettes;
  palettes.entries = gdiDefaultPaletteColors(Display().paletteSize, EntryFlags(defaultClass));
  if (!SettingOn(Setting::KeepStaticColors)) CopyStaticColors(palettes.entries);
  // The palette object starts with at most 32 entries, although palettes.entries has the full
  // size. gdiUpdatePalette makes a larger one when the installed colormap needs it.
  palettes.usedEntries = std::min(kSmallestPalette, Display().paletteSize);
  palettes.colormap = MakePalette(std::span{palettes.entries}.first(palettes.usedEntries));
  palettes.entriesChanged = true;
  if (!palettes.colormap) return false;

  const win::WindowDc desktop{GetDesktopWindow()};
  const RealizedPalette realized{desktop, palettes.colormap};
  // Without this the second RealizePalette would keep the mapping of the first.
  UnrealizeObject(palettes.colormap);
  RealizePalette(desktop);
  return true;
}

// A writable colormap gets the smallest power of two that holds its used pixels, from 32 up to the
// system's size: 41 give 64, and 5 give 32. A static one gets the full size.
int gdiPaletteSize(const ColormapRec& colormap) {
  if (!IsDynamicClass(colormap.visualClass)) return SystemPaletteSize();
  const auto used = static_cast<unsigned>(std::max(UsedPixelCount(colormap), kSmallestPalette));
  return std::min(static_cast<int>(std::bit_ceil(used)), SystemPaletteSize());
}

// The offset at the low end comes off: a size of 256 leaves 246 entries with 20 static colours
// kept, and 255 with 2.
int WantedEntries(const ColormapRec& colormap) { return gdiPaletteSize(colormap) - gdiStaticColorCount(colormap) / 2; }

std::optional<Rgb> ColorOfPixel(ColormapRec& colormap, Pixel pixel) {
  const Channels channels{colormap};
  if (!channels.Contains(pixel)) return std::nullopt;
  Rgb color{};
  for (const Channel& channel : channels) {
    const ColorEntry& entry = channel.Entries()[channel.IndexOf(pixel)];
    // A free cell has no colour to show, so the caller falls back on what it has. With several
    // channels the refcnt is not looked at.
    if (channels.size() == 1 && entry.refcnt == 0) return std::nullopt;
    channel.Copy(entry.Color(), color);
  }
  return color;
}

void Animate(HWND window, int first, int count) {
  const win::WindowDc dc{window};
  // Realised first, so that the change reaches the system palette at once. AnimatePalette leaves
  // entries without PC_RESERVED as they are.
  const RealizedPalette realized{dc, serverPalettes.colormap};
  AnimatePalette(serverPalettes.colormap, first, count, &serverPalettes.entries[first]);
  if (OnWindows95()) gdiMarkPaletteStale(window);
}

}  // namespace

// The entries are copied, so the span need only last for the call. The result is null when
// CreatePalette fails, which the callers that start the server's palettes test.
win::Palette MakePalette(std::span<const PALETTEENTRY> entries) {
  // A logical palette is a header of the size of one entry, followed by the entries.
  const WORD header[] = {kPaletteVersion, static_cast<WORD>(entries.size())};
  std::vector<PALETTEENTRY> block(1);
  std::memcpy(block.data(), header, sizeof(header));
  block.insert(block.end(), entries.begin(), entries.end());
  return win::Palette{CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data()))};
}

bool gdiInitPalettes(VisualClass defaultClass) {
  serverPalettes = {};
  std::vector<PALETTEENTRY> indices;
  // With PC_EXPLICIT the low word of an entry is a system palette index and not a colour. EntryOf
  // puts the index there by way of the red and green bytes.
  for (int index = 0; index < SystemPaletteSize(); ++index) indices.push_back(EntryOf(index, PC_EXPLICIT));
  serverPalettes.indices = MakePalette(indices);
  serverPalettes.monochrome = MakePalette(std::array{EntryOf(kBlack, 0), EntryOf(kWhite, 0)});
  return serverPalettes.indices && serverPalettes.monochrome &&
         (!Display().HasPalette() || CreateColormapPalette(defaultClass));
}

void gdiFreePalettes() {
  // Has to come before the reset, which forgets noStatic.
  if (serverPalettes.noStatic) SetSystemPaletteUse(DisplayDC(), SYSPAL_STATIC);
  serverPalettes = {};
}

HPALETTE gdiDrawingPalette(int depth) {
  if (gdiGetScreenDepth() > kMaxIndexedDepth) return nullptr;
  return depth == 1 ? serverPalettes.monochrome : serverPalettes.indices;
}

// The setting that counts is KeepStaticColors for the default colormap and PresetStaticCells for
// the others; for both, 1 means that the colours are kept.
bool KeepsStaticColors(const ColormapRec& colormap) {
  if (colormap.visualClass == VisualClass::StaticGray || colormap.visualClass == VisualClass::TrueColor) return false;
  return ActiveSetting(colormap.isDefault ? Setting::KeepStaticColors : Setting::PresetStaticCells) == 1;
}

// Counts both ends, so callers halve it to get the offset between pixels and entries. With 20
// reserved colours kept, pixel 42 is entry 32; otherwise the count is 2 and it is entry 41.
int gdiStaticColorCount(const ColormapRec& colormap) {
  return KeepsStaticColors(colormap) ? Display().reservedPaletteEntries : kBlackAndWhite;
}

// One more than the highest allocated pixel, not the number of allocated cells: with only cells 0
// and 40 taken it is 41. When static colours are kept, those at the top are left out of the
// search.
int UsedPixelCount(const ColormapRec& colormap) {
  const auto& cells = colormap.red.entries;
  int count = SystemPaletteSize() - (KeepsStaticColors(colormap) ? gdiStaticColorCount(colormap) / 2 : 0);
  count = std::min(count, static_cast<int>(cells.size()));
  while (count > 0 && cells[count - 1].refcnt == 0) --count;
  return count;
}

void gdiUpdatePalette(int firstPixel, int count) {
  ServerPalettes& palettes = serverPalettes;
  if (!palettes.installed || palettes.entries.empty()) return;
  ColormapRec& colormap = *palettes.installed;
  const BYTE flags = EntryFlags(colormap.visualClass);
  // A change of flags or size refills all the used entries and makes a new palette object,
  // whatever range was asked for.
  const bool reshaped = palettes.entries.front().peFlags != flags || WantedEntries(colormap) != palettes.usedEntries;
  if (reshaped) {
    for (PALETTEENTRY& entry : palettes.entries) entry.peFlags = flags;
    palettes.usedEntries = WantedEntries(colormap);
  }

  const int skipped = gdiStaticColorCount(colormap) / 2;
  // Pixels 5 to 14 with an offset of 10 become entries 0 to 4, since pixels below the offset have
  // no entry. A free cell leaves its entry with the old colour.
  const int first = reshaped ? 0 : std::max(firstPixel - skipped, 0);
  const int end = reshaped ? palettes.usedEntries : std::min(firstPixel + count - skipped, palettes.usedEntries);
  for (int index = first; index < end; ++index) {
    if (const auto color = ColorOfPixel(colormap, index + skipped))
      palettes.entries[index] = EntryOf(ColorOf(*color), flags);
  }
  palettes.entriesChanged = true;
  // Made after the loop, so that the new object starts with the new colours.
  if (reshaped) palettes.colormap = MakePalette(std::span{palettes.entries}.first(palettes.usedEntries));
  if (first >= end || !palettes.colormap) return;

  const HWND foreground = GetForegroundWindow();
  // Animation shows on the screen at once. Otherwise only the logical palette changes, and the
  // screen follows when it is next realised.
  if (IsDynamicClass(colormap.visualClass) && foreground &&
      gdiMayUsePalette(palettes.window, IsIconic(palettes.window))) {
    Animate(foreground, first, end - first);
  } else {
    SetPaletteEntries(palettes.colormap, first, end - first, &palettes.entries[first]);
  }
}

void gdiUpdateWholePalette() { gdiUpdatePalette(0, SystemPaletteSize()); }

bool gdiAnimateColors(std::span<const ColorItem> items) {
  ServerPalettes& palettes = serverPalettes;
  ColormapRec& colormap = *palettes.installed;
  const int skipped = gdiStaticColorCount(colormap) / 2;
  // Needs an installed colormap and at least one item, as minmax has no answer for an empty range;
  // gdiStoreColors checks both.
  const auto [lowest, highest] = std::ranges::minmax(items, {}, &ColorItem::pixel);
  const int first = static_cast<int>(lowest.pixel) - skipped;
  const int end = static_cast<int>(highest.pixel) - skipped + 1;
  // Tested before an entry is written, so a refusal leaves the palette as it was for the caller's
  // full update.
  if (first < 0 || end > palettes.usedEntries) return false;

  for (const ColorItem& item : items) {
    const Rgb color = ColorOfPixel(colormap, item.pixel).value_or(item.color);
    palettes.entries[item.pixel - skipped] = EntryOf(ColorOf(color), PC_RESERVED);
  }
  palettes.entriesChanged = true;
  // Entries between the lowest and the highest pixel are sent along with the colours they have:
  // pixels 12 and 20 with an offset of 10 animate entries 2 to 10.
  Animate(GetForegroundWindow(), first, end - first);
  return true;
}

// Any difference in size counts, growth as well as shrinkage; gdiUpdatePalette then finds the same
// difference and makes the palette anew.
void gdiShrinkPalette() {
  const ColormapRec* const colormap = serverPalettes.installed;
  if (colormap && Display().HasPalette() && WantedEntries(*colormap) != serverPalettes.usedEntries)
    gdiUpdateWholePalette();
}

// Without effect when the handle is not that of an X window or the window has no private record.
void gdiMarkPaletteStale(HWND window) {
  const WindowRec* const shown = LookupWindowByHwnd(window);
  if (GdiWindowPriv* const record = shown ? WindowPrivate(*shown) : nullptr) record->dc.MarkPaletteStale();
}

}  // namespace xserver
