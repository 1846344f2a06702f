/*
 * Puts a GL surface's picture at the origin of an X drawable through a borrowed GC. ShowInDrawable
 * lends the surface's bytes, at most with red and blue swapped, to a drawable of 32 bits a pixel
 * whose masks are whole bytes. Otherwise ConvertedImage works out pixel values and packs them in
 * the server's image layout, turning to ColormapColors where the visual has no component masks.
 */
#include "xserver/ext/glx/surface_pictures.h"

#include <algorithm>
#include <span>
#include <utility>

#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/gdi/color/palettes.h"

namespace xserver::glx {
namespace {

constexpr size_t kColorBytes = 4;
constexpr int kWholeBitsPerPixel = 32;
constexpr Pixel kByteMask = 0xFF;

// Four bytes a pixel with red first or third, as asked, from the colours as the GL wrote them.
std::span<const uint8_t> ColorsRedFirst(std::span<const uint8_t> colors, bool glRedFirst, bool redFirst,
                                        std::vector<uint8_t>& room) {
  // The result views either the caller's colours or `room`, so both must outlive it.
  if (glRedFirst == redFirst) return colors;
  room.assign(colors.begin(), colors.end());
  // The fourth byte stays in place, and a cut-off pixel at the end is left alone.
  for (size_t i = 0; i + 3 < room.size(); i += kColorBytes) std::swap(room[i], room[i + 2]);
  return room;
}

bool HasComponents(const VisualRec& visual) {
  return visual.visualClass == VisualClass::TrueColor || visual.visualClass == VisualClass::DirectColor;
}

// Pixels of 32 bits whose components are whole bytes take the colours as they stand, but for the
// order of red and blue.
bool TakesColorBytes(const VisualRec& visual) {
  // Masks of 0xFF and 0xFF0000 pass in either order; 5-6-5 masks fail and go through
  // ConvertedImage.
  const bool redLow = visual.redMask == kByteMask && visual.blueMask == kByteMask << 16;
  const bool redHigh = visual.redMask == kByteMask << 16 && visual.blueMask == kByteMask;
  return HasComponents(visual) && visual.greenMask == kByteMask << 8 && (redLow || redHigh);
}

// Indices as they stand; colours in the components of the visual, or as the nearest colours of the
// colormap.
std::vector<uint8_t> ConvertedImage(const GlSurface& surface, const DrawableRec& drawable, const VisualRec* visual,
                                    bool glRedFirst) {
  std::vector<uint32_t> pixels;
  if (surface.Indexed()) {
    pixels = PixelsOfIndices(surface.Pixels(), drawable.depth);
  } else {
    // Declared outside the span because `colors` may point into it until the pixels are computed.
    std::vector<uint8_t> room;
    const std::span<const uint8_t> colors = ColorsRedFirst(surface.Pixels(), glRedFirst, true, room);
    pixels = visual && HasComponents(*visual)
                 ? PixelsOfTrueColors(colors, {visual->redMask, visual->greenMask, visual->blueMask})
                 : PixelsOfColors(colors, ColormapColors());
  }
  // A depth without a listed format falls back to the bitmap padding.
  const auto format = std::ranges::find(screenInfo.formats, drawable.depth, &PixmapFormat::depth);
  const ZPixmapLayout layout{
      .depth = drawable.depth,
      .bitsPerPixel = drawable.bitsPerPixel,
      .scanlinePad = format != screenInfo.formats.end() ? format->scanlinePad : screenInfo.bitmapScanlinePad,
      .msbFirstBytes = screenInfo.imageByteOrder == BitOrder::MsbFirst,
      .msbFirstBits = screenInfo.bitmapBitOrder == BitOrder::MsbFirst};
  return PackZPixmap(pixels, surface.Width(), surface.Height(), layout);
}

}  // namespace

std::vector<PaletteColor> ColormapColors() {
  const ColormapRec* colormap = serverPalettes.installed;
  if (!colormap) colormap = LookupIDByType(TheScreen().defColormap, kColormapResource);
  std::vector<PaletteColor> colors;
  if (!colormap) return colors;
  // An entry's place in the result is its pixel value, so unallocated entries are kept and only
  // flagged.
  for (const ColorEntry& entry : colormap->red.entries) {
    const Rgb color = entry.Color();
    colors.push_back({static_cast<uint8_t>(color.red >> 8), static_cast<uint8_t>(color.green >> 8),
                      static_cast<uint8_t>(color.blue >> 8), entry.refcnt != 0});
  }
  return colors;
}

void ShowInDrawable(const GlSurface& surface, DrawableRec& drawable, const VisualRec* visual, bool glRedFirst) {
  // The lookup may still give null, which leads to the colormap path below.
  if (!visual) visual = drawable.screen->FindVisual(drawable.screen->rootVisual);
  BorrowedGC gc = GetScratchGC(drawable.depth, *drawable.screen);
  if (!gc) return;
  // Validation fits the GC to this drawable, so it comes before the use of `ops`.
  ValidateGC(drawable, *gc);
  // Owns any swapped or converted bytes that `pixels` views, until PutImage is done.
  std::vector<uint8_t> image;
  std::span<const uint8_t> pixels;
  if (!surface.Indexed() && drawable.bitsPerPixel == kWholeBitsPerPixel && visual && TakesColorBytes(*visual))
    pixels = ColorsRedFirst(surface.Pixels(), glRedFirst, visual->redMask == kByteMask, image);
  else
    pixels = image = ConvertedImage(surface, drawable, visual, glRedFirst);
  // PackZPixmap gives an empty image for sizes or layouts it can't pack; nothing is drawn then.
  if (pixels.empty()) return;
  gc->ops->PutImage(drawable, *gc, 0, 0,
                    {ImageFormat::ZPixmap, drawable.depth, surface.Width(), surface.Height(), 0, pixels});
}

}  // namespace xserver::glx
