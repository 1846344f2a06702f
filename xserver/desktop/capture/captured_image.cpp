/*
 * Turns a bitmap into a packed device-independent block. The block is sized in advance for header,
 * colour table and pixels, and GetDIBits then fills it through a memory DC. The finished colour
 * table yields the palette, and the block, the bitmap and the palette leave together in one
 * CapturedImage.
 */
#include "xserver/desktop/capture/captured_image.h"

#include <cstring>

#include "xserver/core/report/report.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

size_t ColorCount(int bits) { return bits <= kMaxIndexedDepth ? size_t{1} << bits : 0; }

base::ByteVector BlankDib(const BITMAP& shape) {
  const int depth = shape.bmPlanes * shape.bmBitsPixel;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = shape.bmWidth;
  header.biHeight = shape.bmHeight;
  header.biPlanes = 1;
  header.biBitCount =
      static_cast<WORD>(depth == 1 || depth == 4 || depth == kMaxIndexedDepth ? depth : kTrueColorDepth);
  // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, so (40 + 31) / 32 * 4
  // gives 8 bytes. BitsOffset counts back from the end of the block by this size.
  header.biSizeImage =
      static_cast<DWORD>((shape.bmWidth * header.biBitCount + 31) / 32 * 4) * static_cast<DWORD>(shape.bmHeight);
  base::ByteVector dib(sizeof header + ColorCount(header.biBitCount) * sizeof(RGBQUAD) + header.biSizeImage);
  std::memcpy(dib.data(), &header, sizeof header);
  return dib;
}

win::Palette PaletteFromDib(const BITMAPINFO& info) {
  std::vector<PALETTEENTRY> entries;
  for (const RGBQUAD& color : std::span{&info.bmiColors[0], ColorCount(info.bmiHeader.biBitCount)}) {
    entries.push_back({color.rgbRed, color.rgbGreen, color.rgbBlue, 0});
  }
  return entries.empty() || !Display().HasPalette() ? win::Palette{} : MakePalette(entries);
}

}  // namespace

std::optional<CapturedImage> BitmapToDib(win::Bitmap bitmap) {
  BITMAP shape{};
  if (!GetObjectA(bitmap, sizeof shape, &shape)) {
    ReportErrorMessage(nullptr, Message::BitmapUnreadable);
    return std::nullopt;
  }
  const win::Dc memory{CreateCompatibleDC(nullptr)};
  if (!memory) {
    ReportErrorMessage(nullptr, Message::NoMemoryDc);
    return std::nullopt;
  }
  std::optional<RealizedPalette> realized;
  // Declared after the DC, so that the palette is given up before the DC is deleted.
  if (const HPALETTE palette = gdiDrawingPalette(shape.bmPlanes * shape.bmBitsPixel)) realized.emplace(memory, palette);

  CapturedImage image{BlankDib(shape), std::move(bitmap), {}};
  auto* info = reinterpret_cast<BITMAPINFO*>(image.dib.data());
  if (!GetDIBits(memory, image.bitmap, 0, static_cast<UINT>(shape.bmHeight), &image.dib[image.BitsOffset()], info,
                 DIB_RGB_COLORS)) {
    ReportWarningMessage(nullptr, Message::NoMemoryForCopy);
    return std::nullopt;
  }
  // Only now does the block hold colours, since GetDIBits writes the table along with the pixels.
  image.palette = PaletteFromDib(*info);
  return image;
}

}  // namespace xserver
