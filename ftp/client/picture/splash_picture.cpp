#include "ftp/client/picture/splash_picture.h"

#include <cstdint>

#include "base/byte_reader.h"

namespace ftp {
namespace {

constexpr uint16_t kBitmapMark = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint16_t kLargestTableDepth = 8;

// The bytes of the pixels: rows padded to four bytes, or for a compressed picture the size it states.
std::optional<uint64_t> PixelBytes(int width, int height, uint16_t bits, uint32_t compression, uint32_t stated) {
  if (compression != kUncompressed) return stated ? std::optional<uint64_t>{stated} : std::nullopt;
  const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  return row * static_cast<uint64_t>(height);
}

}  // namespace

std::optional<SplashPicture> ReadSplashPicture(base::ByteSpan file) {
  base::ByteReader header{file};
  const uint16_t mark = header.U16();
  const uint32_t size = header.U32();
  if (!header || mark != kBitmapMark || size < kFileHeaderSize + kInfoHeaderSize || size > file.size()) return {};
  SplashPicture picture;
  picture.block.assign(file.begin() + kFileHeaderSize, file.begin() + size);
  base::ByteReader info{picture.block};
  const uint32_t infoSize = info.U32();
  picture.width = info.I32();
  const int32_t storedHeight = info.I32();
  info.U16();  // planes
  const uint16_t bits = info.U16();
  const uint32_t compression = info.U32();
  const uint32_t stated = info.U32();
  info.Bytes(8);  // resolution
  const uint32_t used = info.U32();
  // A negative height is an uncompressed picture stored top row first, which drawing takes as it is.
  const bool topDown = storedHeight < 0 && storedHeight != INT32_MIN && compression == kUncompressed;
  picture.height = topDown ? -storedHeight : storedHeight;
  if (!info || infoSize < kInfoHeaderSize || picture.width <= 0 || picture.height <= 0 || bits == 0) return {};
  // Deeper pictures hold their colours in the pixels; a table is only what the header says it uses.
  const uint64_t colours = used ? used : bits <= kLargestTableDepth ? uint64_t{1} << bits : 0;
  const uint64_t bitsOffset = uint64_t{infoSize} + colours * 4;
  const auto pixels = PixelBytes(picture.width, picture.height, bits, compression, stated);
  if (!pixels || bitsOffset + *pixels > picture.block.size()) return {};
  picture.colours = static_cast<int>(colours);
  picture.bitsOffset = static_cast<size_t>(bitsOffset);
  return picture;
}

}  // namespace ftp
