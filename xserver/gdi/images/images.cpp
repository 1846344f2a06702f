#include "xserver/gdi/images/images.h"

#include "base/scope_guard.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/region/band_writer.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/copies.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/gc/warnings.h"
#include "xserver/gdi/images/transfer.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

constexpr Pixel kAllColorPlanes = 0xFFFFFF;
constexpr int kByteBits = 8;
constexpr int kColorBits = 32;

// The client that asked is closed once the request is done.
bool OutOfMemory() {
  if (clientTable.requestingClient) clientTable.requestingClient->noClientException = BadAlloc;
  return false;
}

size_t ImageRowBytes(const ImageRec& image) {
  if (image.format == ImageFormat::ZPixmap) return PixmapRowBytes(image.width, image.depth);
  return BitmapRowBytes(static_cast<size_t>(image.width) + image.leftPad);
}

// The image's rows as DIB rows for its depth, the bottom row first when `reverse` is set. The colours of emulated
// cells come from the colormap of `drawable`.
void ConvertRows(const DrawableRec& drawable, const ImageRec& image, std::span<uint8_t> to, bool reverse) {
  const size_t rowBytes = ImageRowBytes(image);
  const auto from = image.data.first(rowBytes * image.height);
  if (RowsMatchDib(image.depth)) {
    if (reverse) {
      gdiFlipRows(from, to, rowBytes);
    } else {
      std::ranges::copy(from, to.begin());
    }
    if (HasLowNibbleFirst(image.depth)) SwapNibbles(to);
  } else if (const ColormapRec* const colormap = EmulatedColormap(drawable)) {
    gdiRows8To24(from, to, image.width, image.height, CellColorsOf(*colormap), reverse);
  } else {
    gdiRows32To24(from, to, image.width, image.height, reverse);
  }
}

// A ZPixmap image goes to a window's device context as it is, or converted once, when no clip cuts it.
bool GoesToDevice(const DrawableRec& drawable, const GCRec& gc, const BoxRec& box) {
  return drawable.IsWindow() && gc.alu == GX::Copy && CoversAllPlanes(gc) &&
         (Display().rasterCapabilities & RC_DIBTODEV) && miRectIn(GCPrivate(gc).compositeClip, box) == RectIn::In;
}

bool PutOnDevice(DrawableRec& drawable, GCRec& gc, const BoxRec& box, const ImageRec& image) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return true;
  const int bits = DeviceDibBitsFor(drawable.depth);
  if (RowsMatchDib(image.depth) && !HasLowNibbleFirst(image.depth)) {
    const auto dibWidth = static_cast<int>(PixmapRowBytes(image.width, image.depth) * kByteBits / bits);
    SetDeviceRows(dc, box, bits, dibWidth, image.data.data());
    return true;
  }
  const TemporaryBytes rows{DibRowBytes(image.width, bits) * image.height};
  if (!rows) return OutOfMemory();
  if (bits == kColorBits) {
    const auto pixels = std::span{reinterpret_cast<Pixel*>(rows.Bytes().data()), rows.Bytes().size() / sizeof(Pixel)};
    UnpackDibPixels(image, BoxAt(0, 0, image.width, image.height), pixels);
  } else {
    ConvertRows(drawable, image, rows.Bytes(), false);
  }
  SetDeviceRows(dc, box, bits, image.width, rows.Bytes().data());
  return true;
}

// Through a pixmap of the image's depth, unless the image replaces whole rows of a pixmap: then straight into it.
// A bitmap is drawn in the GC's colours, other images are copied.
bool PutThroughPixmap(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image, bool inColors) {
  const bool straight = !inColors && drawable.IsPixmap() && x == 0 && image.width == drawable.width &&
                        !gc.HasClientClip() && !IsEmulatedDepth(image.depth) && gc.alu == GX::Copy &&
                        CoversAllPlanes(gc) && y >= 0 && y + image.height <= drawable.height;
  const int width = image.width + image.leftPad;
  const PixmapRef pixmap =
      straight ? PixmapRef{&AsPixmap(drawable)} : gdiCreatePixmap(*drawable.screen, width, image.height, image.depth);
  if (!pixmap) return OutOfMemory();
  const TemporaryBytes rows{DibRowBytes(width, DibBitsFor(image.depth)) * image.height};
  if (!rows) return OutOfMemory();
  ConvertRows(drawable, image, rows.Bytes(), true);
  if (!SetPixmapRows(*pixmap, straight ? y : 0, image.height, rows.Bytes().data())) return OutOfMemory();
  if (straight) return true;

  const CopyRec copy{image.leftPad, 0, image.width, image.height, x, y};
  if (inColors) {
    gdiCopyMonoPlane(*pixmap, drawable, gc, copy, 1, false);
  } else {
    const base::ScopedValue quiet{GCPrivate(gc).copyExposures, false};
    gdiCopyArea(*pixmap, drawable, gc, copy);
  }
  return true;
}

// A bitmap that a depth-1 drawable takes as it is counts as a ZPixmap.
bool PutBitmap(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image) {
  const bool asItIs = drawable.depth == 1 && (gc.fgPixel & 1) == 1 && (gc.bgPixel & 1) == 0 && image.leftPad == 0;
  return PutThroughPixmap(drawable, gc, x, y, image, !asItIs);
}

// Each plane is a bitmap drawn with that plane alone in the plane mask, set bits as ones and clear bits as zeros.
bool PutPlanes(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image) {
  const Pixel planeMask = gc.planemask;
  const Pixel foreground = gc.fgPixel;
  const Pixel background = gc.bgPixel;
  ChangeGC(gc, GCMask::Foreground | GCMask::Background, {FullPlaneMask(drawable.depth), 0});

  const size_t planeBytes = BitmapRowBytes(static_cast<size_t>(image.width) + image.leftPad) * image.height;
  std::span<const uint8_t> data = image.data;
  bool drawn = true;
  for (Pixel plane = Pixel{1} << (image.depth - 1); drawn && plane != 0; plane >>= 1) {
    const ImageRec bitmap{ImageFormat::XYBitmap, 1, image.width, image.height, image.leftPad, data.first(planeBytes)};
    data = data.subspan(planeBytes);
    if ((planeMask & plane) == 0) continue;
    ChangeGC(gc, GCMask::PlaneMask, {plane});
    ValidateGC(drawable, gc);
    drawn = PutBitmap(drawable, gc, x, y, bitmap);
  }

  ChangeGC(gc, GCMask::PlaneMask | GCMask::Foreground | GCMask::Background, {planeMask, foreground, background});
  ValidateGC(drawable, gc);
  return drawn;
}

// Every plane that GDI's bitmaps of the depth hold.
Pixel GdiPlanes(int depth) {
  const int bits = depth < kDepthTableSize ? gdiDepthBits[depth] : 0;
  return bits > kByteBits ? kAllColorPlanes : FullPlaneMask(bits);
}

bool IsReadWhole(const DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask) {
  if (!drawable.IsPixmap() || area.x != 0 || area.y != 0) return false;
  if (area.width != drawable.width || area.height != drawable.height) return false;
  if (format == ImageFormat::XYPixmap) return drawable.depth == 1;
  return CoversAllPlanes(planeMask, drawable.depth);
}

// A pixmap of the area: of depth 1 holding the plane of the mask for XYPixmap, else of the drawable's depth holding
// the planes of the mask.
PixmapRef Extracted(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask) {
  ScreenRec& screen = *drawable.screen;
  const bool byPlane = format == ImageFormat::XYPixmap;
  PixmapRef scratch = screen.CreatePixmap(screen, area.width, area.height, byPlane ? 1 : drawable.depth);
  const BorrowedGC gc = GetScratchGC(drawable.depth, screen);
  if (!scratch || !gc) return nullptr;
  ChangeGC(*gc, GCMask::PlaneMask | GCMask::SubwindowMode, {planeMask, SubwindowMode::IncludeInferiors});
  if (!gdiExtractPlane(drawable, byPlane ? planeMask : 0, area.x, area.y, area.width, area.height, *scratch, *gc))
    return nullptr;
  return scratch;
}

// The bits beyond the width are whatever GDI left there.
void ClearPadding(std::span<uint8_t> rows, int width) {
  const size_t rowBytes = BitmapRowBytes(width);
  const size_t last = (static_cast<size_t>(width) + 7) / 8 - 1;
  const auto used = static_cast<uint8_t>(0xFF << Modulo(-width, 8));
  for (size_t row = 0; row + rowBytes <= rows.size(); row += rowBytes) {
    rows[row + last] &= used;
    std::fill(rows.begin() + static_cast<ptrdiff_t>(row + last + 1),
              rows.begin() + static_cast<ptrdiff_t>(row + rowBytes), 0);
  }
}

// `cells` is the plane mask that cells of an emulated depth are cut to.
bool ReadRows(PixmapRec& pixmap, const DrawableRec& drawable, Pixel cells, std::span<uint8_t> out) {
  const int bits = DibBitsFor(pixmap.depth);
  ColormapRec* const colormap = pixmap.depth == 1 ? nullptr : EmulatedColormap(drawable);
  if (pixmap.depth != 1 && bits == kByteBits && !colormap) return GetPixmapRows(pixmap, out.data(), true);

  const size_t rowBytes = DibRowBytes(pixmap.width, bits);
  const TemporaryBytes rows{rowBytes * pixmap.height};
  if (!rows || !GetPixmapRows(pixmap, rows.Bytes().data(), false)) return false;
  if (colormap) {
    gdiRows24To8(rows.Bytes(), out, pixmap.width, pixmap.height, *colormap);
    for (uint8_t& cell : out) cell &= static_cast<uint8_t>(cells);
  } else if (RowsMatchDib(pixmap.depth)) {
    gdiFlipRows(rows.Bytes(), out, rowBytes);
    if (HasLowNibbleFirst(pixmap.depth)) SwapNibbles(out);
    if (pixmap.depth == 1) ClearPadding(out, pixmap.width);
  } else {
    gdiRows24To32(rows.Bytes(), out, pixmap.width, pixmap.height);
  }
  return true;
}

}  // namespace

bool gdiPutImage(DrawableRec& drawable, GCRec& gc, int x, int y, const ImageRec& image) {
  if (image.width == 0 || image.height == 0) return true;
  if (image.format == ImageFormat::XYPixmap && image.depth != 1 && IsEmulatedDepth(image.depth)) {
    gdiWarnOnce(drawable, Message::ImageFormatNotEmulated, "XYPixmap");
    return true;
  }
  if (GCPrivate(gc).compositeClip.Empty()) return true;
  if (image.format == ImageFormat::XYPixmap) return PutPlanes(drawable, gc, x, y, image);
  if (image.format == ImageFormat::XYBitmap) return PutBitmap(drawable, gc, x, y, image);

  const BoxRec box = BoxAt(drawable.x + x, drawable.y + y, image.width, image.height);
  if (GoesToDevice(drawable, gc, box)) return PutOnDevice(drawable, gc, box, image);
  return PutThroughPixmap(drawable, gc, x, y, image, false);
}

void gdiGetImage(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask, std::span<uint8_t> out) {
  std::ranges::fill(out, 0);
  if (area.width == 0 || area.height == 0) return;
  const Pixel planes = planeMask & GdiPlanes(drawable.depth);
  // Planes of cells cannot be picked out of their colours; they are cut once the cells are found.
  const bool emulated = format == ImageFormat::ZPixmap && IsEmulatedDepth(drawable.depth);
  const Pixel extracted = emulated ? kAllColorPlanes : planes;

  const PixmapRef pixmap = IsReadWhole(drawable, area, format, planes) ? PixmapRef{&AsPixmap(drawable)}
                                                                       : Extracted(drawable, area, format, extracted);
  // The reply has begun and cannot become an error; the client that asked is closed rather than shown zeros.
  if (!pixmap || !ReadRows(*pixmap, drawable, planes, out)) OutOfMemory();
}

std::optional<RegionRec> gdiBitmapToRegion(PixmapRec& bitmap) {
  const auto bits = ReadPlane(bitmap, BoxAt(0, 0, bitmap.width, bitmap.height), 1);
  if (!bits) return std::nullopt;
  BandWriter region;
  for (int y = 0; y < bitmap.height; ++y) {
    region.BeginBand(ClampCoordinate(y), ClampCoordinate(y + 1));
    bits->View().ForEachRun(y, [&](int x, int width) { region.Add(ClampCoordinate(x), ClampCoordinate(x + width)); });
  }
  return region.Finish();
}

}  // namespace xserver
