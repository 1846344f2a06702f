#include "xserver/gdi/images/images.h"

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/region/band_writer.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/gc/warnings.h"
#include "xserver/gdi/images/transfer.h"

namespace xserver {
namespace {

// Images are converted in bands that stay in the processor's cache; the widest possible row fits in one.
constexpr int kPixelsPerBand = 65536;

void PutBitmap(const DrawableDC& dc, const GCRec& gc, Offset corner, const ImageRec& image) {
  Paint paint = Paint::Of(gc);
  if (image.format != ImageFormat::XYBitmap) {
    paint.foreground = 1;
    paint.background = 0;
  }
  const size_t rowBytes = BitmapRowBytes(image.leftPad + image.width);
  const BitmapView bits{image.data.data(), rowBytes, image.leftPad, image.width, image.height};
  DrawBits(dc, ClipExtents(gc), corner, bits, gdiOpaqueMaskedRops(dc.Drawable(), paint));
}

void PutPixels(const DrawableDC& dc, GCRec& gc, Offset corner, const ImageRec& image) {
  const BoxRec visible = IntersectBoxes(BoxAt(corner.x, corner.y, image.width, image.height), ClipExtents(gc));
  if (!visible.HasArea()) return;
  const auto rop = SelectSourceRop(dc, gc);
  if (!rop) return;

  static std::array<Pixel, kPixelsPerBand> buffer;
  const int rowsPerBand = kPixelsPerBand / visible.Width();
  for (int top = visible.y1; top < visible.y2; top += rowsPerBand) {
    const BoxRec band = IntersectBoxes(visible, BoxAt(visible.x1, top, visible.Width(), rowsPerBand));
    const auto pixels = std::span{buffer}.first(static_cast<size_t>(band.Width() * band.Height()));
    WriteImagePixels(dc, band, image, MoveBox(band, -corner), pixels, *rop);
  }
}

// Bits beyond the width are whatever GDI left there.
void CopyWithoutPadding(const BitmapView& bits, std::span<uint8_t> out) {
  const size_t usedBytes = (bits.width + 7) / 8;
  for (int y = 0; y < bits.height; ++y, out = out.subspan(bits.rowBytes)) {
    std::copy_n(bits.Row(y), usedBytes, out.begin());
    out[usedBytes - 1] &= static_cast<uint8_t>(0xFF << Modulo(-bits.width, 8));
  }
}

}  // namespace

bool gdiPutImage(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image) {
  if (image.width == 0 || image.height == 0) return true;
  if (image.format == ImageFormat::XYPixmap && IsEmulatedDepth(image.depth)) {
    gdiWarnOnce(drawable, Message::ImageFormatNotEmulated, "XYPixmap");
    return true;
  }
  const DrawableDC dc{drawable, gc};
  if (!dc) return drawable.IsWindow() || !ClipExtents(gc).HasArea();

  const Offset corner{drawable.x + x, drawable.y + y};
  if (image.depth == 1) {
    PutBitmap(dc, gc, corner, image);
  } else {
    PutPixels(dc, gc, corner, image);
  }
  return true;
}

void gdiGetImage(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask, std::span<uint8_t> out) {
  std::ranges::fill(out, 0);
  const BoxRec box = BoxAt(drawable.x + area.x, drawable.y + area.y, area.width, area.height);
  if (!box.HasArea() || box.Width() != area.width) return;

  bool read = false;
  if (format == ImageFormat::ZPixmap && drawable.depth != 1) {
    const std::vector<Pixel> pixels = ReadPixels(drawable, box);
    read = !pixels.empty();
    if (read) PackPixels(pixels, area.width, drawable.depth, planeMask, out);
  } else if (const auto plane = gdiExtractPlane(drawable, box, planeMask)) {
    read = true;
    CopyWithoutPadding(plane->View(), out);
  }
  // The reply has begun and cannot become an error; the client that asked is closed rather than shown zeros.
  if (!read && clientTable.requestingClient) clientTable.requestingClient->noClientException = BadAlloc;
}

std::optional<RegionRec> gdiBitmapToRegion(PixmapRec& bitmap) {
  const auto bits = gdiExtractPlane(bitmap, BoxAt(0, 0, bitmap.width, bitmap.height), 1);
  if (!bits) return std::nullopt;
  BandWriter region;
  for (int y = 0; y < bitmap.height; ++y) {
    region.BeginBand(ClampCoordinate(y), ClampCoordinate(y + 1));
    bits->View().ForEachRun(y, [&](int x, int width) { region.Add(ClampCoordinate(x), ClampCoordinate(x + width)); });
  }
  return region.Finish();
}

}  // namespace xserver
