#include "xserver/gdi/images/transfer.h"

#include <numeric>
#include <unordered_map>

#include "xserver/core/colors/color_allocation.h"
#include "xserver/gdi/color/colormaps.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

constexpr int kIndexBits = 8;
constexpr int kColorBits = 32;
constexpr size_t kIndices = 1 << kIndexBits;

// The description of a DIB whose rows run from the top.
struct DibHeader {
  DibHeader(int bitCount, int width, int height)
      : header{sizeof(header), width, -height, 1, static_cast<WORD>(bitCount), BI_RGB, 0, 0, 0, 0, 0} {}

  // For pixels that are their own palette indices.
  static DibHeader Indexed(int width, int height) {
    DibHeader dib{kIndexBits, width, height};
    std::iota(std::begin(dib.indices), std::end(dib.indices), WORD{0});
    dib.colorUse = gdiDibColorUse();
    return dib;
  }

  static DibHeader TwoColors(int width, int height, COLORREF clear, COLORREF set) {
    DibHeader dib{1, width, height};
    if (set & PALETTEINDEX(0)) {
      dib.colorUse = DIB_PAL_COLORS;
      dib.indices[0] = LOWORD(clear);
      dib.indices[1] = LOWORD(set);
    } else {
      dib.colors[0] = {GetBValue(clear), GetGValue(clear), GetRValue(clear), 0};
      dib.colors[1] = {GetBValue(set), GetGValue(set), GetRValue(set), 0};
    }
    return dib;
  }

  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(&header); }

  BITMAPINFOHEADER header;
  union {
    RGBQUAD colors[2];
    WORD indices[kIndices];
  };
  UINT colorUse = DIB_RGB_COLORS;
};

size_t IndexRowBytes(int width) { return BitmapRowBytes(static_cast<size_t>(width) * kIndexBits); }

// The DIB is as high as the box; its column `left` comes first.
void DrawDib(const DrawableDC& dc, const BoxRec& box, int left, const void* bits, DibHeader dib, DWORD rop) {
  const Offset at = CornerOf(box) + dc.FromScreen();
  if (rop == SRCCOPY && (Display().rasterCapabilities & RC_DIBTODEV)) {
    SetDIBitsToDevice(dc.Handle(), at.x, at.y, box.Width(), box.Height(), left, 0, 0, box.Height(), bits, dib.Info(),
                      dib.colorUse);
    return;
  }
  StretchDIBits(dc.Handle(), at.x, at.y, box.Width(), box.Height(), left, 0, box.Width(), box.Height(), bits,
                dib.Info(), dib.colorUse, rop);
}

// A pixmap that holds just the box. What a window cannot supply is black.
PixmapRef Snapshot(DrawableRec& drawable, const BoxRec& box) {
  if (drawable.IsPixmap() && box == BoxAt(0, 0, drawable.width, drawable.height)) return PixmapRef{&AsPixmap(drawable)};
  PixmapRef copy = gdiCreatePixmap(*drawable.screen, box.Width(), box.Height(), drawable.depth);
  if (!copy) return nullptr;
  const DrawableDC to{*copy, DrawableDC::Purpose::Write};
  const DrawableDC from{drawable, DrawableDC::Purpose::Read, SubwindowMode::IncludeInferiors};
  if (!to || !from) return nullptr;

  const BoxRec whole = BoxAt(0, 0, box.Width(), box.Height());
  if (drawable.IsWindow()) to.PatBlt(whole, BLACKNESS);
  from->RemoveClip();
  to.BitBlt(whole, from, CornerOf(box), SRCCOPY);
  return copy;
}

bool ReadDib(DrawableRec& drawable, const BoxRec& box, DibHeader dib, void* bits) {
  const PixmapRef pixmap = Snapshot(drawable, box);
  if (!pixmap) return false;
  const DrawableDC dc{*pixmap, DrawableDC::Purpose::Read};
  return dc && GetDIBits(dc.Handle(), gdiPixmapBitmap(*pixmap), 0, box.Height(), bits, dib.Info(), dib.colorUse) != 0;
}

// Cells that are in use take precedence over free ones of the same colour.
void ColorsToCells(ColormapRec& colormap, std::span<Pixel> pixels) {
  std::unordered_map<COLORREF, Pixel> cells;
  for (const bool inUse : {true, false}) {
    for (Pixel cell = 0; cell < colormap.red.entries.size(); ++cell) {
      const ColorEntry& entry = colormap.red.entries[cell];
      if ((entry.refcnt != 0) == inUse) cells.emplace(ColorOf(entry.Color()), cell);
    }
  }
  for (Pixel& pixel : pixels) {
    const auto [known, isNew] = cells.try_emplace(pixel);
    if (isNew) known->second = FindBestPixel(Channels{colormap}[0], RgbOf(pixel));
    pixel = known->second;
  }
}

void CellsToColors(const ColormapRec& colormap, std::span<Pixel> pixels) {
  std::array<COLORREF, kIndices> colors{};
  for (size_t cell = 0; cell < std::min(kIndices, colormap.red.entries.size()); ++cell) {
    colors[cell] = ColorOf(colormap.red.entries[cell].Color());
  }
  for (Pixel& pixel : pixels) pixel = colors[pixel % kIndices];
}

ColormapRec* EmulatedColormap(const DrawableRec& drawable) {
  return IsEmulatedDepth(drawable.depth) ? gdiDrawableColormap(drawable) : nullptr;
}

std::vector<Pixel> ReadIndices(DrawableRec& drawable, const BoxRec& box) {
  const size_t rowBytes = IndexRowBytes(box.Width());
  std::vector<uint8_t> indices(rowBytes * box.Height());
  if (!ReadDib(drawable, box, DibHeader::Indexed(box.Width(), box.Height()), indices.data())) return {};
  std::vector<Pixel> pixels;
  for (auto row = indices.begin(); row != indices.end(); row += rowBytes)
    pixels.insert(pixels.end(), row, row + box.Width());
  return pixels;
}

std::vector<Pixel> ReadMonochrome(DrawableRec& drawable, const BoxRec& box) {
  const auto bitmap = gdiExtractPlane(drawable, box, 1);
  std::vector<Pixel> pixels;
  for (int y = 0; bitmap && y < box.Height(); ++y) {
    for (int x = 0; x < box.Width(); ++x) pixels.push_back(bitmap->View().At(x, y) ? 1 : 0);
  }
  return pixels;
}

}  // namespace

std::vector<Pixel> ReadPixels(DrawableRec& drawable, const BoxRec& box) {
  if (drawable.depth == 1) return ReadMonochrome(drawable, box);
  if (IsIndexedDepth(drawable.depth)) return ReadIndices(drawable, box);

  std::vector<Pixel> pixels(static_cast<size_t>(box.Width()) * box.Height());
  if (!ReadDib(drawable, box, {kColorBits, box.Width(), box.Height()}, pixels.data())) return {};
  ExchangeRedAndBlue(pixels);
  if (ColormapRec* const colormap = EmulatedColormap(drawable)) ColorsToCells(*colormap, pixels);
  return pixels;
}

std::optional<Bitmap> gdiExtractPlane(DrawableRec& drawable, const BoxRec& box, Pixel plane) {
  Bitmap bitmap{box.Width(), box.Height()};
  if (drawable.depth != 1) {
    const std::vector<Pixel> pixels = ReadPixels(drawable, box);
    if (pixels.empty()) return std::nullopt;
    PackPlane(pixels, box.Width(), plane, bitmap.Bytes());
  } else if (plane & 1) {
    const DibHeader dib = DibHeader::TwoColors(box.Width(), box.Height(), kBlack, kWhite);
    if (!ReadDib(drawable, box, dib, bitmap.Bytes().data())) return std::nullopt;
  }
  return bitmap;
}

void WritePixels(const DrawableDC& dc, const BoxRec& box, std::span<Pixel> pixels, DWORD rop) {
  if (IsIndexedDepth(dc.Drawable().depth)) {
    const size_t rowBytes = IndexRowBytes(box.Width());
    std::vector<uint8_t> indices(rowBytes * box.Height());
    for (size_t i = 0; i < pixels.size(); ++i) {
      indices[i / box.Width() * rowBytes + i % box.Width()] = static_cast<uint8_t>(pixels[i]);
    }
    return DrawDib(dc, box, 0, indices.data(), DibHeader::Indexed(box.Width(), box.Height()), rop);
  }
  if (const ColormapRec* const colormap = EmulatedColormap(dc.Drawable())) CellsToColors(*colormap, pixels);
  ExchangeRedAndBlue(pixels);
  DrawDib(dc, box, 0, pixels.data(), {kColorBits, box.Width(), box.Height()}, rop);
}

void WriteImagePixels(const DrawableDC& dc, const BoxRec& box, const ImageRec& image, const BoxRec& inImage,
                      std::span<Pixel> scratch, DWORD rop) {
  const DrawableRec& drawable = dc.Drawable();
  // Pixels of 32 bits that need no colormap go to the DIB as they are converted.
  if (image.format == ImageFormat::ZPixmap && BitsPerPixel(image.depth) == kColorBits &&
      !IsIndexedDepth(drawable.depth) && !EmulatedColormap(drawable)) {
    UnpackDibPixels(image, inImage, scratch);
    return DrawDib(dc, box, 0, scratch.data(), {kColorBits, box.Width(), box.Height()}, rop);
  }
  UnpackPixels(image, inImage, scratch);
  WritePixels(dc, box, scratch, rop);
}

void WriteBits(const DrawableDC& dc, Offset corner, const BitmapView& bits, const Pass& pass, DWORD rop) {
  const auto paddedWidth = static_cast<int>(bits.rowBytes * kIndexBits);
  DrawDib(dc, BoxAt(corner.x, corner.y, bits.width, bits.height), bits.left, bits.bits,
          DibHeader::TwoColors(paddedWidth, bits.height, pass.clearColor, pass.color), rop);
}

}  // namespace xserver
