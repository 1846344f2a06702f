/*
 * Moves pixels between GDI surfaces and plain memory by describing the memory to GDI as a DIB.
 * Reads of a box go through a snapshot pixmap, because GetDIBits takes a bitmap and not a window;
 * the DIB rows then become X pixels or a single plane. Writes either set rows of a pixmap's bitmap
 * or draw the DIB through a device context. Where a depth is emulated, bitmaps hold colours, and a
 * lookup built from the colormap turns them back into cells. Bitmaps are made before device
 * contexts are taken, since making one may take back the contexts of other pixmaps.
 */
#include "xserver/gdi/images/transfer.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "xserver/core/colors/channels.h"
#include "xserver/core/colors/color_allocation.h"
#include "xserver/gdi/color/colormaps.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/pixmaps/pixmaps.h"

namespace xserver {
namespace {

constexpr int kIndexBits = 8;
constexpr int kColorBits = 32;
constexpr int kPackedColorBits = 24;
constexpr size_t kIndices = 1 << kIndexBits;
constexpr int kNibbleBits = 4;
// Destination AND brush.
constexpr DWORD kDestinationAndBrush = 0x00A000C9;

// The description of a DIB; a negative height has its rows run from the top.
struct DibHeader {
  DibHeader(int bitCount, int width, int height)
      : header{sizeof(header), width, height, 1, static_cast<WORD>(bitCount), BI_RGB, 0, 0, 0, 0, 0} {}

  // Clear bits take entry 0 of the table and set bits entry 1. The kind of `set` decides for both,
  // so the two colours must be of the same kind: PALETTEINDEX(5) is 0x01000005, and its low word 5
  // goes into the table as an index.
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

  // GDI reads the colour table straight after the header, so `header` and the union must stay
  // adjacent and in this order.
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(&header); }

  BITMAPINFOHEADER header;
  union {
    RGBQUAD colors[2];
    WORD indices[kIndices];
  };
  UINT colorUse = DIB_RGB_COLORS;
};

// For pixels of up to 8 bits. One header serves every such bit count; its table of indices 0 .. 2^bits - 1 is
// refilled only when the bit count changes.
DibHeader IndexedDibHeader(int bits, int width, int height) {
  // Kept between calls and handed out by copy, so callers may change theirs freely. The bit count
  // of 0 makes the first call fill the table; for 4 bits that is 0 to 15, with zeros after.
  static DibHeader indexed{0, 0, 0};
  if (indexed.header.biBitCount != bits) {
    indexed.header.biBitCount = static_cast<WORD>(bits);
    const auto used = std::begin(indexed.indices) + (size_t{1} << bits);
    std::iota(std::begin(indexed.indices), used, WORD{0});
    std::fill(used, std::end(indexed.indices), WORD{0});
  }
  indexed.header.biWidth = width;
  indexed.header.biHeight = height;
  indexed.colorUse = gdiDibColorUse();
  return indexed;
}

// `gdiDibHeader`: for pixels of a drawable depth, the monochrome palette for depth 1, palette indices up to 8 bits,
// else colours.
DibHeader gdiDibHeader(int depth, int width, int height) {
  const int bits = DibBitsFor(depth);
  if (depth == 1) return DibHeader::TwoColors(width, height, kBlack, kWhite);
  return bits <= kIndexBits ? IndexedDibHeader(bits, width, height) : DibHeader{bits, width, height};
}

// The DIB is as high as the box; its column `left` comes first.
void DrawDib(const DrawableDC& dc, const BoxRec& box, int left, const void* bits, DibHeader dib, DWORD rop) {
  const Offset at = CornerOf(box) + dc.FromScreen();
  // SetDIBitsToDevice can only copy, and only on devices that report RC_DIBTODEV. Other raster
  // operations go to StretchDIBits, with equal source and destination sizes so that nothing is
  // scaled.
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
  // A box that is the whole pixmap needs no copy: the result is then the drawable itself, so
  // callers must only read from it.
  if (drawable.IsPixmap() && box == BoxAt(0, 0, drawable.width, drawable.height)) return PixmapRef{&AsPixmap(drawable)};
  PixmapRef copy = gdiCreatePixmap(*drawable.screen, box.Width(), box.Height(), drawable.depth);
  if (!copy) return nullptr;
  const DrawableDC to{*copy, DrawableDC::Purpose::Write};
  const DrawableDC from{drawable, DrawableDC::Purpose::Read, SubwindowMode::IncludeInferiors};
  if (!to || !from) return nullptr;

  const BoxRec whole = BoxAt(0, 0, box.Width(), box.Height());
  // The copy starts with undefined contents, and the blit may leave parts of it unwritten where
  // the window has no pixels to give.
  if (drawable.IsWindow()) to.PatBlt(whole, BLACKNESS);
  from->RemoveClip();
  to.BitBlt(whole, from, CornerOf(box), SRCCOPY);
  return copy;
}

// The snapshot is exactly the box, so reading starts at scan 0 and takes the box's height. The
// sign of the height in `dib` sets the row order. The header is taken by value because GetDIBits
// writes into it.
bool ReadDib(DrawableRec& drawable, const BoxRec& box, DibHeader dib, void* bits) {
  const PixmapRef pixmap = Snapshot(drawable, box);
  if (!pixmap) return false;
  const DrawableDC dc{*pixmap, DrawableDC::Purpose::Read};
  return dc && GetDIBits(dc.Handle(), gdiPixmapBitmap(*pixmap), 0, box.Height(), bits, dib.Info(), dib.colorUse) != 0;
}

// Finds the cell of a colour: the cell that holds it, cells in use before free ones, else the nearest. What it found
// once is remembered for the rest of the request.
class CellFinder {
 public:
  explicit CellFinder(ColormapRec& colormap) : colormap_(colormap) {
    // `emplace` keeps the first cell entered for a colour, so the order of the passes is the
    // preference. If free cell 3 and used cell 7 are both white, white gives 7; within a pass the
    // lowest cell wins.
    for (const bool inUse : {true, false}) {
      for (Pixel cell = 0; cell < colormap.red.entries.size(); ++cell) {
        const ColorEntry& entry = colormap.red.entries[cell];
        if ((entry.refcnt != 0) == inUse) cells_.emplace(ColorOf(entry.Color()), cell);
      }
    }
  }

  // The nearest-cell search runs once for each colour the map lacks; its answer is stored in the
  // entry just inserted. Later changes to the colormap are not noticed, so a finder must not be
  // kept beyond its request.
  Pixel Find(COLORREF color) {
    const auto [known, isNew] = cells_.try_emplace(color);
    if (isNew) known->second = FindBestPixel(Channels{colormap_}[0], RgbOf(color));
    return known->second;
  }

 private:
  ColormapRec& colormap_;
  std::unordered_map<COLORREF, Pixel> cells_;
};

// Reads 8-bit indices whatever the drawable's own bit count, then drops the padding that rounds
// DIB rows up to 4 bytes: a width of 5 takes 8 bytes, of which 3 are skipped. Empty on failure.
std::vector<Pixel> ReadIndices(DrawableRec& drawable, const BoxRec& box) {
  const size_t rowBytes = DibRowBytes(box.Width(), kIndexBits);
  std::vector<uint8_t> indices(rowBytes * box.Height());
  if (!ReadDib(drawable, box, IndexedDibHeader(kIndexBits, box.Width(), -box.Height()), indices.data())) return {};
  std::vector<Pixel> pixels;
  for (auto row = indices.begin(); row != indices.end(); row += rowBytes)
    pixels.insert(pixels.end(), row, row + box.Width());
  return pixels;
}

// ReadPlane reads depth 1 without calling ReadPixels, so the calls between these functions do not
// go round in a circle. A failed read gives an empty vector.
std::vector<Pixel> ReadMonochrome(DrawableRec& drawable, const BoxRec& box) {
  const auto bitmap = ReadPlane(drawable, box, 1);
  std::vector<Pixel> pixels;
  for (int y = 0; bitmap && y < box.Height(); ++y) {
    for (int x = 0; x < box.Width(); ++x) pixels.push_back(bitmap->View().At(x, y) ? 1 : 0);
  }
  return pixels;
}

// Under emulation the bitmaps hold the cells' colours, in which planes cannot be picked out; the cells are found first.
bool ExtractCellPlane(DrawableRec& source, Pixel plane, const BoxRec& box, PixmapRec& destination) {
  // Read before the destination's context is taken, because the read may make a bitmap.
  const auto bits = ReadPlane(source, box, plane);
  const DrawableDC to{destination, DrawableDC::Purpose::Write};
  if (!bits || !to) return false;
  WriteBits(to, {}, bits->View(), {GX::Copy, kWhite, kBlack}, SRCCOPY);
  return true;
}

}  // namespace

// A size of exactly `kStackBytes` already goes to the heap. When that allocation fails, `bytes_`
// stays empty while `size_` keeps the request, which is how the object tests false. The bytes are
// not initialised.
TemporaryBytes::TemporaryBytes(size_t size) : size_(size) {
  if (size < kStackBytes) {
    bytes_ = {stack_, size};
  } else if ((heap_ = std::unique_ptr<uint8_t[]>{new (std::nothrow) uint8_t[size]})) {
    bytes_ = {heap_.get(), size};
  }
}

// Bitmaps of more than 8 bits a pixel, such as 16 or 32, are carried as packed 24-bit pixels, and
// GDI converts.
int DibBitsFor(int depth) {
  if (depth == 1) return 1;
  const int bits = depth < kDepthTableSize ? gdiDepthBits[depth] : 0;
  return bits <= kIndexBits ? bits : kPackedColorBits;
}

bool RowsMatchDib(int depth) { return DibBitsFor(depth) == BitsPerPixel(depth); }

bool HasLowNibbleFirst(int depth) {
  return BitsPerPixel(depth) == kNibbleBits && screenInfo.imageByteOrder == BitOrder::LsbFirst;
}

void SwapNibbles(std::span<uint8_t> rows) {
  // The cast drops what the left shift pushes above 8 bits: 0x2F becomes 0xF2. A second call
  // restores the rows.
  for (uint8_t& byte : rows) byte = static_cast<uint8_t>(byte << kNibbleBits | byte >> kNibbleBits);
}

bool SetPixmapRows(PixmapRec& pixmap, int top, int rows, const void* bits) {
  const DrawableDC dc{pixmap, DrawableDC::Purpose::Write};
  const HBITMAP bitmap = dc ? gdiPixmapBitmap(pixmap) : nullptr;
  if (!bitmap) return false;
  DibHeader dib = gdiDibHeader(pixmap.depth, pixmap.width, pixmap.height);
  // The rows of a DIB are counted from the bottom.
  const auto first = static_cast<UINT>(pixmap.height - top - rows);
  // With height 10, top 2 and 3 rows, `first` is 5: scans 5 to 7 from the bottom are rows 4 to 2
  // from the top. `top + rows` must not exceed the height, or the unsigned value wraps. `bits`
  // points at the strip, not at a whole image.
  return SetDIBits(dc.Handle(), bitmap, first, static_cast<UINT>(rows), bits, dib.Info(), dib.colorUse) != 0;
}

bool GetPixmapRows(PixmapRec& pixmap, void* bits, bool topDown) {
  const DrawableDC dc{pixmap, DrawableDC::Purpose::Read};
  const HBITMAP bitmap = dc ? gdiPixmapBitmap(pixmap) : nullptr;
  if (!bitmap) return false;
  DibHeader dib = gdiDibHeader(pixmap.depth, pixmap.width, topDown ? -pixmap.height : pixmap.height);
  return GetDIBits(dc.Handle(), bitmap, 0, pixmap.height, bits, dib.Info(), dib.colorUse) != 0;
}

int DeviceDibBitsFor(int depth) {
  const bool colors = depth != 1 && DibBitsFor(depth) == kPackedColorBits && !IsEmulatedDepth(depth);
  return colors && Display().bitsPerPixel == kColorBits ? kColorBits : DibBitsFor(depth);
}

void SetDeviceRows(const DrawableDC& dc, const BoxRec& box, int dibBits, int dibWidth, const void* bits) {
  const Offset at = CornerOf(box) + dc.FromScreen();
  DibHeader dib = gdiDibHeader(dc.Drawable().depth, dibWidth, -box.Height());
  // Replaces the depth's usual bit count, for instance 24 by 32, in this copy of the header only.
  // For indexed depths the count must stay that of DibBitsFor, for which the table was filled.
  dib.header.biBitCount = static_cast<WORD>(dibBits);
  SetDIBitsToDevice(dc.Handle(), at.x, at.y, box.Width(), box.Height(), 0, 0, 0, box.Height(), bits, dib.Info(),
                    dib.colorUse);
}

bool gdiExtractPlane(DrawableRec& source, Pixel plane, int x, int y, int width, int height, PixmapRec& destination,
                     GCRec& gc) {
  // Source coordinates become screen coordinates here, which ReadPlane and the blits below expect.
  const BoxRec area = BoxAt(source.x + x, source.y + y, width, height);
  const bool byColor = plane != 0 && source.depth != 1;
  if (byColor && IsEmulatedDepth(source.depth)) return ExtractCellPlane(source, plane, area, destination);
  // Made before any device context is taken, since making a bitmap may take back those of other pixmaps.
  const PixmapRef color = byColor ? gdiCreatePixmap(*source.screen, width, height, source.depth) : nullptr;
  if (byColor && !color) return false;

  const DrawableDC to{destination, DrawableDC::Purpose::Write};
  const DrawableDC from{source, DrawableDC::Purpose::Read, gc.subWindowMode};
  if (!to || !from) return false;
  from->RemoveClip();
  const BoxRec whole = BoxAt(0, 0, width, height);
  const Offset corner = CornerOf(area);

  if (source.depth == 1) {
    // With plane 0 the plane mask decides, and a depth-1 source has only bit 0 to offer. If that
    // is masked out, the destination is still written, with zeros.
    const bool copied = plane != 0 || (gc.planemask & 1) != 0;
    to.BitBlt(whole, from, corner, copied ? SRCCOPY : BLACKNESS);
    return true;
  }
  if (!byColor) {
    if (source.IsWindow()) to.PatBlt(whole, BLACKNESS);
    to.BitBlt(whole, from, corner, SRCCOPY);
    // A partial mask needs a second step, which ANDs the copy with the mask's colour: 0xFF8040
    // under mask 0x00FF00 leaves 0x008000.
    if (CoversAllPlanes(gc.planemask, source.depth)) return true;
    GdiObject* const brush = gdiSolidBrush(gc, gdiPlanesColor(source, gc.planemask));
    if (!brush || !to->SelectBrush(*brush)) return false;
    to.PatBlt(whole, kDestinationAndBrush);
    return true;
  }

  // The plane's bit alone is kept, and the pixels that have it become the set bits of the bitmap.
  const DrawableDC merged{*color, DrawableDC::Purpose::Write};
  const COLORREF planeColor = gdiPlanesColor(source, plane);
  GdiObject* const brush = gdiSolidBrush(gc, planeColor);
  if (!merged || !brush || !merged->SelectBrush(*brush)) return false;
  // MERGECOPY ANDs the source with the selected brush. For plane 0x04, pixel 0x16 leaves 0x04 and
  // pixel 0x13 leaves 0.
  merged.BitBlt(whole, from, corner, MERGECOPY);
  // A blit from colour to monochrome sets the bits whose pixels equal the source context's
  // background, so it is set on `merged`, not on `to`. `plane` should hold one bit; with two, only
  // pixels having both would match.
  merged->SetBackgroundColor(planeColor);
  to.BitBlt(whole, merged, {}, SRCCOPY);
  return true;
}

void gdiRows24To8(std::span<const uint8_t> from, std::span<uint8_t> to, int width, int rows, ColormapRec& colormap) {
  CellFinder cells{colormap};
  const size_t fromRow = DibRowBytes(width, kPackedColorBits);
  const size_t toRow = PixmapRowBytes(width, kIndexBits);
  for (int y = 0; y < rows; ++y) {
    // Turns the rows over: of 3 rows, output row 0 comes from input row 2. Each side has its own
    // row size, and DIB pixels lie as blue, green, red.
    const uint8_t* in = &from[static_cast<size_t>(rows - 1 - y) * fromRow];
    uint8_t* out = &to[static_cast<size_t>(y) * toRow];
    for (int x = 0; x < width; ++x, in += 3) out[x] = static_cast<uint8_t>(cells.Find(RGB(in[2], in[1], in[0])));
  }
}

CellColors CellColorsOf(const ColormapRec& colormap) {
  CellColors colors{};
  // Cells past the end of a short colormap stay zero, which is black.
  for (size_t cell = 0; cell < std::min(kIndices, colormap.red.entries.size()); ++cell) {
    const COLORREF color = ColorOf(colormap.red.entries[cell].Color());
    colors[cell] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  }
  return colors;
}

ColormapRec* EmulatedColormap(const DrawableRec& drawable) {
  return IsEmulatedDepth(drawable.depth) ? gdiDrawableColormap(drawable) : nullptr;
}

std::vector<Pixel> ReadPixels(DrawableRec& drawable, const BoxRec& box) {
  if (drawable.depth == 1) return ReadMonochrome(drawable, box);
  if (IsIndexedDepth(drawable.depth)) return ReadIndices(drawable, box);

  // Rows of 32-bit pixels need no padding, so GDI can fill the vector directly.
  std::vector<Pixel> pixels(static_cast<size_t>(box.Width()) * box.Height());
  if (!ReadDib(drawable, box, {kColorBits, box.Width(), -box.Height()}, pixels.data())) return {};
  // A DIB pixel has red in its third byte and a COLORREF in its lowest, so this must come before
  // the lookup of cells, which takes a COLORREF.
  ExchangeRedAndBlue(pixels);
  if (ColormapRec* const colormap = EmulatedColormap(drawable)) {
    CellFinder cells{*colormap};
    for (Pixel& pixel : pixels) pixel = cells.Find(pixel);
  }
  return pixels;
}

std::optional<Bitmap> ReadPlane(DrawableRec& drawable, const BoxRec& box, Pixel plane) {
  Bitmap bitmap{box.Width(), box.Height()};
  if (drawable.depth != 1) {
    const std::vector<Pixel> pixels = ReadPixels(drawable, box);
    if (pixels.empty()) return std::nullopt;
    // Depth 1 skips this packing: GDI writes its bits straight into the bitmap, whose rows must
    // therefore be laid out as those of a top-down 1-bit DIB.
    PackPlane(pixels, box.Width(), plane, bitmap.Bytes());
  } else if (plane & 1) {
    const DibHeader dib = DibHeader::TwoColors(box.Width(), -box.Height(), kBlack, kWhite);
    if (!ReadDib(drawable, box, dib, bitmap.Bytes().data())) return std::nullopt;
  }
  return bitmap;
}

void WriteBits(const DrawableDC& dc, Offset corner, const BitmapView& bits, const Pass& pass, DWORD rop) {
  // GDI works out the row size from the DIB's width, so the width given is that of the padded row:
  // 4 bytes make 32 pixels even if only 10 are drawn. `rowBytes` must be a multiple of 4, and
  // `left` picks the first column.
  const auto paddedWidth = static_cast<int>(bits.rowBytes * kIndexBits);
  DrawDib(dc, BoxAt(corner.x, corner.y, bits.width, bits.height), bits.left, bits.bits,
          DibHeader::TwoColors(paddedWidth, -bits.height, pass.clearColor, pass.color), rop);
}

}  // namespace xserver
