/*
 * Reads a packed bitmap in place, draws it and builds a palette from its colours. Load splits the
 * bytes into header, colour table and pixels, which Draw and MakePalette then use. These are views
 * of the caller's memory, which has to stay valid while the object is in use.
 */
#include "ftp/dialogs/controls/dib_bitmap.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/win/module.h"
#include "base/win/window.h"

namespace ftp {
namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr int kBorderInset = 2;

}  // namespace

bool CDIBitmap::LoadFromResource(HMODULE module, int id) {
  return Load(win::ResourceBytes(module, MAKEINTRESOURCEA(id), RT_BITMAP));
}

bool CDIBitmap::Load(base::ByteSpan bytes) {
  base::ByteReader in{bytes};
  const uint32_t headerSize = in.U32();
  const bool core = headerSize == sizeof(BITMAPCOREHEADER);
  const int width = core ? in.U16() : in.I32();
  const int height = core ? in.U16() : in.I32();
  in.Skip(sizeof(WORD));  // planes
  const int bitCount = in.U16();
  if (!core) in.Seek(offsetof(BITMAPINFOHEADER, biClrUsed));
  uint64_t count = core ? 0 : in.U32();
  // Zero stands for a full table: 16 colours at 4 bits, 256 at 8. Deeper pictures have none unless
  // the header gives a count.
  if (count == 0 && (bitCount == 1 || bitCount == 4 || bitCount == 8)) count = 1u << bitCount;
  const size_t colourSize = core ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
  in.Seek(headerSize);
  const base::ByteSpan colours = in.Bytes(count * colourSize);
  // The members are set below this check, so cut-off data leaves the previous picture in place.
  if (!in) return false;

  bytes_ = bytes;
  colours_ = colours;
  pixels_ = in.Rest();
  colourSize_ = colourSize;
  width_ = width;
  height_ = height;
  MoveTo(0, 0);
  return true;
}

void CDIBitmap::Draw(HDC dc, const RECT& place) const {
  if (!Loaded() || !dc) return;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes_.data());
  // Drops surplus rows and columns when shrinking instead of combining their colours.
  SetStretchBltMode(dc, COLORONCOLOR);
  if (win::Width(place) == width_ && win::Height(place) == height_) {
    SetDIBitsToDevice(dc, place.left, place.top, width_, height_, 0, 0, 0, height_, pixels_.data(), info,
                      DIB_RGB_COLORS);
  } else {
    StretchDIBits(dc, place.left, place.top, win::Width(place), win::Height(place), 0, 0, width_, height_,
                  pixels_.data(), info, DIB_RGB_COLORS, SRCCOPY);
  }
  RECT edge{place.left, place.top, place.right - kBorderInset, place.bottom - kBorderInset};
  if (border_ & (kEtched | kSunken)) DrawEdge(dc, &edge, border_ & kEtched ? EDGE_ETCHED : BDR_SUNKENOUTER, BF_RECT);
}

win::Palette CDIBitmap::MakePalette() const {
  if (colours_.empty()) return {};
  const auto count = static_cast<WORD>(colours_.size() / colourSize_);
  base::ByteWriter palette;
  palette.U16(kPaletteVersion).U16(count);
  for (size_t i = 0; i < count; ++i) {
    const base::ByteSpan blueGreenRed = colours_.subspan(i * colourSize_);
    // Both kinds of table entry begin with blue, green and red, while a palette entry starts with
    // red and ends with a flags byte.
    palette.U8(blueGreenRed[2]).U8(blueGreenRed[1]).U8(blueGreenRed[0]).U8(0);
  }
  return win::Palette{CreatePalette(reinterpret_cast<const LOGPALETTE*>(palette.View().data()))};
}

int ColourDepth(HDC dc) { return GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL); }

UINT UsePalette(HDC dc, HPALETTE palette) {
  if (!palette) return 0;
  SelectPalette(dc, palette, FALSE);
  const UINT changed = RealizePalette(dc);
  return changed == GDI_ERROR ? 0 : changed;
}

}  // namespace ftp
