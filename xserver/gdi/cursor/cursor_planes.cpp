/*
 * Redraws the source and mask bitmaps of an X cursor as the AND and XOR planes that CreateCursor
 * takes, cut or padded to the one size asked for.
 */
#include "xserver/gdi/cursor/cursor_planes.h"

#include "xserver/core/records/screen.h"
#include "xserver/gdi/images/image_rows.h"

namespace xserver {

CursorPlanes MakeCursorPlanes(const CursorBits& bits, Offset size, bool whiteForeground) {
  // A bitmap 48 wide for a cursor 32 wide loses 8 columns on the left; a smaller one has a crop of
  // 0 and stays in the upper left corner.
  const Offset crop{std::max(bits.width - size.x, 0) / 2, std::max(bits.height - size.y, 0) / 2};
  const BoxRec shown = BoxAt(crop.x, crop.y, std::min<int>(bits.width, size.x), std::min<int>(bits.height, size.y));
  const auto viewOf = [&](const std::vector<uint8_t>& plane) {
    return BitmapView{plane.data(), BitmapRowBytes(bits.width), 0, bits.width, bits.height}.Part(shown);
  };
  const BitmapView source = viewOf(bits.source);
  const BitmapView mask = viewOf(bits.mask);
  const auto inside = [](int spot, int side) { return spot < 0 || spot > side ? side / 2 : spot; };

  // Rounded up to whole 16-bit words: 17 pixels take 4 bytes.
  const size_t rowBytes = (size.x + 15) / 16 * 2;
  CursorPlanes planes{std::vector<uint8_t>(rowBytes * size.y, 0xFF),
                      std::vector<uint8_t>(rowBytes * size.y),
                      {inside(bits.xhot - crop.x, size.x), inside(bits.yhot - crop.y, size.y)}};
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (!mask.At(x, y)) continue;
      const size_t byte = y * rowBytes + x / 8;
      const auto bit = static_cast<uint8_t>(0x80 >> x % 8);
      // Both planes start out transparent, AND 1 and XOR 0. Each masked pixel is visited once, so
      // the flip clears its AND bit and the XOR bit alone picks white or black.
      planes.andPlane[byte] ^= bit;
      if (source.At(x, y) == whiteForeground) planes.xorPlane[byte] |= bit;
    }
  }
  return planes;
}

}  // namespace xserver
