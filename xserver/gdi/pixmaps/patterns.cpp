#include "xserver/gdi/pixmaps/patterns.h"

#include <bit>

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/color/pixel_colors.h"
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

// A pixmap of that size filled with the pattern, by doubling what has been made so far. Like every expanded copy it is
// not listed; its original holds it.
PixmapRef CopyRepeating(PixmapRec& pattern, int width, int height, PatternState state) {
  PixmapRef copy = gdiCreatePixmap(*pattern.screen, width, height, pattern.depth);
  if (!copy) return nullptr;
  gdiUnlinkPixmap(*copy);
  {
    const DrawableDC from{pattern, DrawableDC::Purpose::Read};
    const DrawableDC to{*copy, DrawableDC::Purpose::Write};
    if (!from || !to) return nullptr;
    to.BitBlt(BoxAt(0, 0, pattern.width, pattern.height), from, {}, SRCCOPY);
    for (int done = pattern.width; done < width; done *= 2)
      to.BitBlt(BoxAt(done, 0, done, pattern.height), to, {}, SRCCOPY);
    for (int done = pattern.height; done < height; done *= 2) to.BitBlt(BoxAt(0, done, width, done), to, {}, SRCCOPY);
  }
  // Drawing into the copy has left it unclassified.
  gdiPixmapKey.Get(*copy).patternState = state;
  return copy;
}

// An expanded copy of exactly that size, for copying from rather than as a brush.
void gdiReplicatePattern(PixmapRec& pattern, int width, int height) {
  gdiPixmapKey.Get(pattern).expanded = CopyRepeating(pattern, width, height, PatternState::Unusable);
  pattern.serialNumber = NextSerialNumber();
}

bool DividesPatternSize(const PixmapRec& pattern, int size) {
  return size % pattern.width == 0 && size % pattern.height == 0;
}

// Whether the endless repetition of the pattern also repeats with that period. Its pixels are compared across the
// wrap, so a side that the period does not divide is judged rightly too.
bool RepeatsEvery(PixmapRec& pattern, int period) {
  if (DividesPatternSize(pattern, period)) return true;
  const std::vector<Pixel> pixels = ReadPixels(pattern, BoxAt(0, 0, pattern.width, pattern.height));
  const auto at = [&](int x, int y) { return pixels[(y % pattern.height) * pattern.width + x % pattern.width]; };
  for (int y = 0; y < pattern.height && !pixels.empty(); ++y) {
    for (int x = 0; x < pattern.width; ++x) {
      if (at(x, y) != at(x + period, y) || at(x, y) != at(x, y + period)) return false;
    }
  }
  return !pixels.empty();
}

// A pattern that does not fit is only looked at when both sides are small powers of two; one whose rows are narrower
// in bits than the brush size only when it divides the brush size.
PatternState ClassifyLargePattern(PixmapRec& pattern) {
  constexpr int kTrueColorBits = 24;
  const auto examined = [](uint16_t side) { return std::has_single_bit(side) && side <= kLargestExaminedSide; };
  if (!examined(pattern.width) || !examined(pattern.height)) return PatternState::Unusable;
  const int size = gdiPatternSize();
  constexpr int kHighColorBits = 16;
  const int depthBits = pattern.depth < kDepthTableSize ? gdiDepthBits[pattern.depth] : 0;
  const int bits = depthBits == kHighColorBits ? kTrueColorBits : depthBits;
  if (pattern.width * bits < size && !DividesPatternSize(pattern, size)) return PatternState::Unusable;
  return RepeatsEvery(pattern, size) ? PatternState::Repeating : PatternState::Unusable;
}

// Classifies the pattern when that has not been done since its contents last changed. A repeating pattern is worth a
// brush when it is found to repeat; later its square copy is the brush.
bool gdiPatternUsable(PixmapRec& pattern) {
  PatternState& state = gdiPixmapKey.Get(pattern).patternState;
  if (state != PatternState::Unclassified) return state == PatternState::Usable;
  if (gdiPatternFits(pattern.width, pattern.height)) {
    state = PatternState::Usable;
    pattern.serialNumber = NextSerialNumber();  // the GCs that draw on it are validated again
  } else {
    state = ClassifyLargePattern(pattern);
  }
  return state != PatternState::Unusable;
}

// A pattern that repeats with the period of the largest brush, or whose sides divide it, gets an expanded copy of the
// brush size that can be a brush itself. False when the pattern cannot be a brush.
bool gdiMakeBrushPattern(PixmapRec& pattern) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pattern);
  if (record.patternState == PatternState::Usable) return true;
  if (record.patternState == PatternState::Unusable) return false;
  const int size = gdiPatternSize();
  const bool divides = DividesPatternSize(pattern, size) && size >= pattern.width && size >= pattern.height;
  if (record.patternState == PatternState::Repeating || divides) {
    if (PixmapRef square = CopyRepeating(pattern, size, size, PatternState::Usable)) {
      record.expanded = std::move(square);
      pattern.serialNumber = NextSerialNumber();
      return true;
    }
  }
  record.patternState = PatternState::Unusable;
  return false;
}

// Whether the pattern has an expanded copy of the brush size, which can be a brush itself.
bool HasSquareCopy(const PixmapRec& pattern) {
  const PixmapRef& expanded = gdiPixmapKey.Get(pattern).expanded;
  return expanded && gdiPixmapKey.Get(*expanded).patternState == PatternState::Usable;
}

// The brush size copy is brushed from its own bitmap; a brush keeps a copy of the bitmap.
HBRUSH MakePatternBrush(PixmapRec& pattern) {
  const PixmapRef& expanded = gdiPixmapKey.Get(pattern).expanded;
  if (!HasSquareCopy(pattern) && !gdiMakeBrushPattern(pattern)) return nullptr;
  return CreatePatternBrush(gdiPixmapBitmap(expanded ? *expanded : pattern));
}

}  // namespace

// Only Windows NT makes pattern brushes of other sizes than 8 x 8.
int gdiPatternSize() { return OnWindowsNT() ? ActiveSetting(Setting::BestPatternSize) : kFixedBrushSize; }

bool gdiPatternFits(int width, int height) {
  const int size = gdiPatternSize();
  return size == kFixedBrushSize ? width == size && height == size : width <= size && height <= size;
}

GdiObject* gdiPatternBrush(PixmapRec& pattern) {
  GdiPixmapPriv& record = gdiPixmapKey.Get(pattern);
  if (!record.patternBrush && (gdiPatternUsable(pattern) || HasSquareCopy(pattern))) {
    if (const HBRUSH brush = MakePatternBrush(pattern)) record.patternBrush.emplace(brush);
  }
  return record.patternBrush ? &*record.patternBrush : nullptr;
}

GdiObject* gdiStippleBrush(const DrawableRec& drawable, PixmapRec& stipple, const GCRec& gc) {
  const int size = gdiPatternSize();
  if (stipple.depth != 1 || drawable.depth == 1 || stipple.width > size || stipple.height > size) return nullptr;
  const COLORREF background = gdiPixelColor(drawable, gc.bgPixel);
  const COLORREF foreground = gdiPixelColor(drawable, gc.fgPixel);
  GdiPixmapPriv& record = gdiPixmapKey.Get(stipple);
  if (record.stippleBrush && record.stippleBackground == background && record.stippleForeground == foreground) {
    return &*record.stippleBrush;
  }
  record.stippleBrush.reset();

  // A monochrome source takes the colours of the destination's text (clear bits) and background (set bits).
  const win::Dc colored{CreateCompatibleDC(DisplayDC())};
  const win::Bitmap bitmap{CreateCompatibleBitmap(DisplayDC(), stipple.width, stipple.height)};
  const DrawableDC bits{stipple, DrawableDC::Purpose::Read};
  if (!colored || !bitmap || !bits) return nullptr;
  const HGDIOBJ original = SelectObject(colored, bitmap);
  if (const HPALETTE palette = gdiDrawingPalette(drawable.depth)) SelectPalette(colored, palette, FALSE);
  SetTextColor(colored, background);
  SetBkColor(colored, foreground);
  BitBlt(colored, 0, 0, stipple.width, stipple.height, bits.Handle(), 0, 0, SRCCOPY);
  SelectObject(colored, original);
  if (const HBRUSH brush = CreatePatternBrush(bitmap)) {
    record.stippleBrush.emplace(brush);
    record.stippleBackground = background;
    record.stippleForeground = foreground;
  }
  return record.stippleBrush ? &*record.stippleBrush : nullptr;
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
  width = std::min(width, kLargestExpansion);
  height = std::min(height, kLargestExpansion);
  GdiPixmapPriv& record = gdiPixmapKey.Get(pattern);
  if (record.expanded) {
    const PixmapRec& copy = *record.expanded;
    const bool brush = gdiPixmapKey.Get(copy).patternState == PatternState::Usable;
    if (brush || (copy.width >= width && copy.height >= height)) return *record.expanded;
    record.expanded = nullptr;
  }

  gdiPatternUsable(pattern);
  if (gdiMakeBrushPattern(pattern)) return record.expanded ? *record.expanded : pattern;
  if (pattern.width >= width && pattern.height >= height) return pattern;
  // Each short side by the smallest whole factor that reaches the size asked for.
  const auto reach = [](int side, int asked) { return side >= asked ? side : (asked + side - 1) / side * side; };
  gdiReplicatePattern(pattern, reach(pattern.width, width), reach(pattern.height, height));
  return record.expanded ? *record.expanded : pattern;
}

}  // namespace xserver
