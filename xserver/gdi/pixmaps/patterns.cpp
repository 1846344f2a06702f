#include "xserver/gdi/pixmaps/patterns.h"

#include <bit>

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/device/drawable_dc.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/images/transfer.h"
#include "xserver/gdi/pixmaps/reclaim.h"

namespace xserver {
namespace {

// Windows 95 takes brushes of exactly this size only.
constexpr int kFixedBrushSize = 8;
constexpr int kLargestExaminedSide = 32;
constexpr int kLargestExpansion = 512;

// A pixmap of that size filled with the pattern, by doubling what has been made so far.
PixmapRef gdiReplicatePattern(PixmapRec& pattern, int width, int height) {
  PixmapRef copy = gdiCreatePixmap(*pattern.screen, width, height, pattern.depth);
  if (!copy) return nullptr;
  gdiUnlinkPixmap(*copy);
  const DrawableDC from{pattern, DrawableDC::Purpose::Read};
  const DrawableDC to{*copy, DrawableDC::Purpose::Write};
  if (!from || !to) return nullptr;

  to.BitBlt(BoxAt(0, 0, pattern.width, pattern.height), from, {}, SRCCOPY);
  for (int done = pattern.width; done < width; done *= 2)
    to.BitBlt(BoxAt(done, 0, done, pattern.height), to, {}, SRCCOPY);
  for (int done = pattern.height; done < height; done *= 2) to.BitBlt(BoxAt(0, done, width, done), to, {}, SRCCOPY);
  pattern.serialNumber = NextSerialNumber();
  return copy;
}

// Whether the endless repetition of the pattern also repeats with that period.
bool RepeatsEvery(PixmapRec& pattern, int period) {
  if (period % pattern.width == 0 && period % pattern.height == 0) return true;
  const auto examined = [](uint16_t side) { return std::has_single_bit(side) && side <= kLargestExaminedSide; };
  if (!examined(pattern.width) || !examined(pattern.height)) return false;

  const std::vector<Pixel> pixels = ReadPixels(pattern, BoxAt(0, 0, pattern.width, pattern.height));
  const auto at = [&](int x, int y) { return pixels[(y % pattern.height) * pattern.width + x % pattern.width]; };
  for (int y = 0; y < pattern.height && !pixels.empty(); ++y) {
    for (int x = 0; x < pattern.width; ++x) {
      if (at(x, y) != at(x + period, y) || at(x, y) != at(x, y + period)) return false;
    }
  }
  return !pixels.empty();
}

// Classifies the pattern when that has not been done since its contents last changed.
bool gdiPatternUsable(PixmapRec& pattern) {
  PatternState& state = gdiPixmapKey.Get(pattern).patternState;
  if (state == PatternState::Unclassified) {
    if (gdiPatternFits(pattern.width, pattern.height)) {
      state = PatternState::Usable;
      pattern.serialNumber = NextSerialNumber();  // the GCs that draw on it are validated again
    } else {
      state = RepeatsEvery(pattern, gdiPatternSize()) ? PatternState::Repeating : PatternState::Unusable;
    }
  }
  return state != PatternState::Unusable;
}

// A brush keeps a copy of its bitmap. A repeating pattern is brushed from a copy of the largest brush size.
HBRUSH gdiMakeBrushPattern(PixmapRec& pattern) {
  PatternState& state = gdiPixmapKey.Get(pattern).patternState;
  if (state == PatternState::Usable) return CreatePatternBrush(gdiPixmapBitmap(pattern));
  if (state != PatternState::Repeating) return nullptr;
  const int size = gdiPatternSize();
  const PixmapRef square = gdiReplicatePattern(pattern, size, size);
  if (!square) state = PatternState::Unusable;
  return square ? CreatePatternBrush(gdiPixmapBitmap(*square)) : nullptr;
}

int RoundUp(int value, int unit) { return (std::max(value, 1) + unit - 1) / unit * unit; }

}  // namespace

// Only Windows NT makes pattern brushes of other sizes than 8 x 8.
int gdiPatternSize() { return OnWindowsNT() ? ActiveSetting(Setting::BestPatternSize) : kFixedBrushSize; }

bool gdiPatternFits(int width, int height) {
  const int size = gdiPatternSize();
  return size == kFixedBrushSize ? width == size && height == size : width <= size && height <= size;
}

GdiObject* gdiPatternBrush(PixmapRec& pattern) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pattern);
  if (record.patternState == PatternState::Unclassified && gdiPatternUsable(pattern)) {
    if (const HBRUSH brush = gdiMakeBrushPattern(pattern)) record.patternBrush.emplace(brush);
  }
  return record.patternBrush ? &*record.patternBrush : nullptr;
}

GdiObject* gdiCopyBrush(PixmapRec& copy) {
  if (OnWindows95()) return nullptr;
  GdiPixmapPriv& record = gdiPixmapKey.Get(copy);
  if (!record.patternBrush) {
    if (const HBRUSH brush = CreatePatternBrush(gdiPixmapBitmap(copy))) record.patternBrush.emplace(brush);
  }
  return record.patternBrush ? &*record.patternBrush : nullptr;
}

bool gdiPatternOrLarge(PixmapRec& pattern) {
  const PixmapRef& expanded = gdiPixmapKey.Get(pattern).expanded;
  const PixmapRec& present = expanded ? *expanded : pattern;
  return gdiPatternFits(present.width, present.height) ||
         (present.width >= kLargestExpansion && present.height >= kLargestExpansion);
}

PixmapRec& gdiAllocPixmap(PixmapRec& pattern, int width, int height) {
  // Short of GDI resources, even a copy made before is left alone.
  if (gdiPatternFits(pattern.width, pattern.height) || GdiResourcesAreLow()) return pattern;
  PixmapRef& expanded = gdiPixmapKey.Get(pattern).expanded;
  const PixmapRec& present = expanded ? *expanded : pattern;
  width = std::max<int>(RoundUp(std::min(width, kLargestExpansion), pattern.width), present.width);
  height = std::max<int>(RoundUp(std::min(height, kLargestExpansion), pattern.height), present.height);
  if (width > present.width || height > present.height) expanded = gdiReplicatePattern(pattern, width, height);
  return expanded ? *expanded : pattern;
}

}  // namespace xserver
