#include "hostsession/dialog/dib/dib_reader.h"

#include <algorithm>
#include <cstdlib>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace q7dlg {

namespace {

constexpr uint16_t kBitmapType = 0x4D42;  // "BM"
constexpr uint32_t kUncompressed = 0;
constexpr int32_t kLargestSide = 32768;
constexpr uint64_t kLargestImage = uint64_t(256) << 20;
constexpr uint32_t kLargestTable = 256;

struct InfoHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPixels;
  int32_t yPixels;
  uint32_t clrUsed;
  uint32_t clrImportant;
};

std::optional<InfoHeader> ReadInfoHeader(base::ByteReader& in) {
  InfoHeader h{};
  h.size = in.U32();
  h.width = in.I32();
  h.height = in.I32();
  h.planes = in.U16();
  h.bitCount = in.U16();
  h.compression = in.U32();
  h.sizeImage = in.U32();
  h.xPixels = in.I32();
  h.yPixels = in.I32();
  h.clrUsed = in.U32();
  h.clrImportant = in.U32();
  if (!in || h.size < kInfoHeaderSize) return std::nullopt;
  if (h.width <= 0 || h.width > kLargestSide || h.height == 0 || h.height < -kLargestSide || h.height > kLargestSide ||
      h.planes != 1 || h.compression != kUncompressed) {
    return std::nullopt;
  }
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  const uint32_t most = h.bitCount <= 8 ? DefaultColourCount(h.bitCount) : kLargestTable;
  if (h.clrUsed > most) return std::nullopt;
  return h;
}

// The table and pixels that the reader gives, and the header written again with the sizes that were checked.
std::optional<Dib> Assemble(const InfoHeader& h, base::ByteSpan table, base::ByteSpan pixels) {
  Dib dib;
  dib.width = h.width;
  dib.height = h.height;
  dib.bitCount = h.bitCount;
  dib.colourCount = h.clrUsed ? h.clrUsed : DefaultColourCount(h.bitCount);
  const uint64_t image = RowBytes(h.width, h.bitCount) * uint64_t(std::abs(h.height));
  if (image > kLargestImage) return std::nullopt;
  base::ByteWriter out;
  out.U32(uint32_t(kInfoHeaderSize));
  out.I32(h.width);
  out.I32(h.height);
  out.U16(h.planes);
  out.U16(h.bitCount);
  out.U32(kUncompressed);
  out.U32(uint32_t(image));
  out.I32(h.xPixels);
  out.I32(h.yPixels);
  out.U32(dib.colourCount);
  out.U32(std::min(h.clrImportant, dib.colourCount));
  dib.packed = out.Take();
  dib.packed.insert(dib.packed.end(), table.begin(), table.end());
  // Pixels the bytes cannot deliver stay zero.
  const size_t start = dib.packed.size();
  dib.packed.resize(start + size_t(image), 0);
  std::copy_n(pixels.begin(), std::min<size_t>(pixels.size(), size_t(image)), dib.packed.begin() + long(start));
  return dib;
}

}  // namespace

uint32_t DefaultColourCount(uint16_t bitCount) {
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

uint64_t RowBytes(int32_t width, uint16_t bitCount) { return (uint64_t(std::max(width, 0)) * bitCount + 31) / 32 * 4; }

std::optional<Dib> ReadDibFile(base::ByteSpan file) {
  base::ByteReader in{file};
  const uint16_t type = in.U16();
  in.Skip(8);  // file size and two reserved words, which nothing relies on
  const uint32_t bitsOffset = in.U32();
  if (!in || type != kBitmapType) return std::nullopt;
  const auto header = ReadInfoHeader(in);
  if (!header || header->size > file.size() - kFileHeaderSize) return std::nullopt;
  const uint64_t tableStart = kFileHeaderSize + uint64_t(header->size);
  const uint32_t colours = header->clrUsed ? header->clrUsed : DefaultColourCount(header->bitCount);
  const uint64_t tableEnd = tableStart + uint64_t(colours) * 4;
  if (tableEnd > file.size() || bitsOffset < tableEnd || bitsOffset > file.size()) return std::nullopt;
  return Assemble(*header, file.subspan(size_t(tableStart), size_t(tableEnd - tableStart)), file.subspan(bitsOffset));
}

std::optional<Dib> ReadPackedDib(base::ByteSpan bytes) {
  base::ByteReader in{bytes};
  const auto header = ReadInfoHeader(in);
  if (!header || header->size > bytes.size()) return std::nullopt;
  const uint32_t colours = header->clrUsed ? header->clrUsed : DefaultColourCount(header->bitCount);
  const uint64_t tableEnd = uint64_t(header->size) + uint64_t(colours) * 4;
  const uint64_t image = RowBytes(header->width, header->bitCount) * uint64_t(std::abs(header->height));
  if (tableEnd > bytes.size() || image > bytes.size() - tableEnd) return std::nullopt;
  return Assemble(*header, bytes.subspan(header->size, size_t(tableEnd - header->size)),
                  bytes.subspan(size_t(tableEnd)));
}

}  // namespace q7dlg
