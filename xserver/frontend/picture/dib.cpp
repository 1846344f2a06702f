#include "xserver/frontend/picture/dib.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/byte_reader.h"

namespace xserver {
namespace {

constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"
constexpr int32_t kLargestSide = 1 << 15;
constexpr uint32_t kLargestColourTable = 256;
constexpr size_t kColourCountOffset = 32;
constexpr size_t kImageSizeOffset = 20;

constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;

struct InfoHeader {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t imageSize;
  uint32_t colours;
};

uint32_t ColoursByBitCount(uint16_t bitCount) {
  switch (bitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// The sizes are checked here, so that no later arithmetic on them can overflow or overrun.
std::optional<InfoHeader> ReadInfoHeader(base::ByteReader& in) {
  base::ByteReader header = in.Slice(kDibInfoHeaderSize);
  InfoHeader info{};
  if (header.U32() != kDibInfoHeaderSize) return std::nullopt;
  info.width = header.I32();
  info.height = header.I32();
  header.Skip(2);  // planes
  info.bitCount = header.U16();
  info.compression = header.U32();
  info.imageSize = header.U32();
  header.Skip(8);  // resolution
  info.colours = header.U32();
  if (!header || info.width <= 0 || info.width > kLargestSide || info.height == 0 || info.height < -kLargestSide ||
      info.height > kLargestSide || info.bitCount == 0 || info.bitCount > 32)
    return std::nullopt;
  if (info.colours == 0) info.colours = ColoursByBitCount(info.bitCount);
  if (info.colours > kLargestColourTable) return std::nullopt;
  const uint64_t rowBytes = (static_cast<uint64_t>(info.width) * info.bitCount + 31) / 32 * 4;
  const uint64_t allRows = rowBytes * static_cast<uint64_t>(std::abs(info.height));
  if (allRows > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const auto rowsSize = static_cast<uint32_t>(allRows);
  // GDI reads every row of an uncompressed bitmap, whatever size the header states.
  const bool uncompressed = info.compression == kUncompressed || info.compression == kBitFields;
  if (uncompressed && info.imageSize != 0 && info.imageSize < rowsSize) return std::nullopt;
  if (info.imageSize == 0) info.imageSize = rowsSize;
  return info;
}

Dib Assemble(base::ByteSpan headerBytes, const InfoHeader& info, base::ByteSpan colours, base::ByteSpan bits) {
  Dib dib{info.width, info.height, info.bitCount, info.colours, info.imageSize, {}};
  dib.block.assign(headerBytes.begin(), headerBytes.end());
  dib.block.insert(dib.block.end(), colours.begin(), colours.end());
  dib.block.insert(dib.block.end(), bits.begin(), bits.end());
  const auto put = [&](size_t offset, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) dib.block[offset + byte] = static_cast<uint8_t>(value >> (8 * byte));
  };
  put(kImageSizeOffset, info.imageSize);
  put(kColourCountOffset, info.colours);
  return dib;
}

}  // namespace

std::optional<Dib> ReadDibFile(base::ByteSpan file) {
  base::ByteReader in{file};
  if (in.U16() != kBitmapFileType) return std::nullopt;
  in.Skip(8);  // file size and reserved words
  const uint32_t bitsOffset = in.U32();
  const size_t infoStart = in.Position();
  const auto info = ReadInfoHeader(in);
  if (!info || !in) return std::nullopt;
  const base::ByteSpan colours = in.Bytes(info->colours * 4);
  if (bitsOffset != 0) in.Seek(bitsOffset);
  const base::ByteSpan bits = in.Bytes(info->imageSize);
  if (!in) return std::nullopt;
  return Assemble(file.subspan(infoStart, kDibInfoHeaderSize), *info, colours, bits);
}

std::optional<Dib> ReadDibResource(base::ByteSpan resource) {
  base::ByteReader in{resource};
  const auto info = ReadInfoHeader(in);
  if (!info || !in) return std::nullopt;
  const base::ByteSpan colours = in.Bytes(info->colours * 4);
  const base::ByteSpan bits = in.Bytes(info->imageSize);
  if (!in) return std::nullopt;
  return Assemble(resource.subspan(0, kDibInfoHeaderSize), *info, colours, bits);
}

}  // namespace xserver
