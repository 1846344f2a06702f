// Reads a button's picture: an uncompressed device-independent bitmap, which comes from a file and is not trusted.
#pragma once

#include <optional>
#include <vector>

#include "base/byte_reader.h"

namespace terminal::tbrk {

struct Picture {
  int width;
  int height;
  std::vector<std::uint32_t> pixels = {};  // 0x00RRGGBB, the bottom row first
  int bitsPerPixel = 0;                    // planes times the bits of each
};

inline std::optional<Picture> DecodePackedBitmap(base::ByteSpan bytes) {
  constexpr int kLargestSide = 256;
  constexpr std::uint32_t kColorBits = 0xFFFFFF;
  base::ByteReader in(bytes);
  const std::uint32_t headerSize = in.U32();
  // The braces fix the order of evaluation, so the width is read before the height, as they are
  // stored.
  Picture picture{in.I32(), in.I32()};
  const unsigned planes = in.U16();
  const unsigned depth = in.U16();
  picture.bitsPerPixel = static_cast<int>(planes * depth);
  const bool compressed = in.U32() != 0;
  // Passes over the image size and the two resolution fields.
  in.Skip(3 * sizeof(std::uint32_t));
  const std::uint32_t colorsUsed = in.U32();
  const bool sized =
      picture.width > 0 && picture.width <= kLargestSide && picture.height > 0 && picture.height <= kLargestSide;
  const bool indexed = depth == 1 || depth == 4 || depth == 8;
  if (!sized || compressed || !(indexed || depth == 24 || depth == 32) || colorsUsed > 256) return std::nullopt;

  in.Seek(headerSize);
  // A count of 0 means the full palette for an indexed depth, such as 16 colours at 4 bits, and no
  // palette for the others.
  std::vector<std::uint32_t> palette(colorsUsed != 0 || !indexed ? colorsUsed : 1u << depth);
  for (std::uint32_t& color : palette) color = in.U32() & kColorBits;
  // An index has at most 8 bits, so 256 entries keep each lookup in bounds; colours the file does
  // not give are black.
  palette.resize(256);
  const auto width = static_cast<size_t>(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
    const base::ByteSpan row = in.Bytes((width * depth + 31) / 32 * 4);
    if (!in) return std::nullopt;
    for (size_t bit = 0; bit < width * depth; bit += depth) {
      const base::ByteSpan at = row.subspan(bit / 8);
      // The leftmost pixel is in the highest bits. At 4 bits, bit 0 shifts by 4 and bit 4 by 0. A
      // fourth byte at depth 32 is ignored.
      picture.pixels.push_back(indexed ? palette[at[0] >> (8 - depth - bit % 8) & ((1u << depth) - 1)]
                                       : static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16));
    }
  }
  return picture;
}

}  // namespace terminal::tbrk
