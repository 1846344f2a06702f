// Writes each row of an X font as a Windows raster font resource.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/byte_writer.h"
#include "xserver/fonts/formats/fon_layout.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

class FntWriter {
 public:
  // The font has the default glyph format.
  explicit FntWriter(const FontRec& font);

  // AllocError when the row outgrows the offsets of version 2, FileTooLarge when it alone is above `maxSize`, and
  // BadFontFormat when a glyph lies outside the bounds that the font claims.
  FontStatus WriteRow(unsigned row, std::string_view faceName, size_t maxSize, base::ByteVector& resource) const;

 private:
  struct RowLayout {
    std::vector<int> widths;  // of each character, and of the blank one that ends the table
    int maxWidth = 0;
    size_t columns = 0;
    size_t faceOffset = 0;
    size_t bitsOffset = 0;
    size_t size = 0;
  };

  RowLayout LayOutRow(unsigned row, std::string_view faceName) const;
  int CellWidth(const CharMetrics& metrics) const;
  void WriteHeader(base::ByteWriter& out, const RowLayout& layout) const;
  void WriteCharTable(base::ByteWriter& out, const RowLayout& layout) const;
  bool DrawCell(const GlyphRec& glyph, std::span<uint8_t> cell) const;

  const FontRec& font_;
  const FontInfo& info_;
  const size_t pixelHeight_;
  const bool glyphsSitInCells_;
  fon::FntVersion version_ = fon::FntVersion::V2;
  int largestInkWidth_ = 0;
  int smallestInkWidth_ = INT16_MAX;
};

}  // namespace xserver
