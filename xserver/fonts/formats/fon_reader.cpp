/*
 * Turns the resources of a converted font library back into an X font. FindResources locates the
 * font directory, the row resources and the private resource in the order in which the writer lays
 * them down. The private resource is read first, because its ranges and metrics tell how many rows
 * to expect and which part of a stored cell is the glyph. ReadRowBitmaps then walks a row's
 * character table, and CopyGlyph cuts the boxes out of their cells. Reading the info alone skips
 * the bitmaps.
 */
#include "xserver/fonts/formats/fon_reader.h"

#include <algorithm>
#include <climits>

#include "base/byte_reader.h"
#include "xserver/fonts/formats/fon_layout.h"
#include "xserver/fonts/formats/snf_resource.h"
#include "xserver/fonts/record/bitmap_font.h"

namespace xserver {
namespace {

using base::ByteReader;
using base::ByteSpan;
using namespace fon;

struct Resource {
  uint16_t id = 0;
  ByteSpan bytes;
};

struct FonResources {
  std::vector<ByteSpan> rows;
  ByteSpan snf;
};

uint16_t ReadTypeEntry(ByteReader& table) {
  const uint16_t type = table.U16();
  table.Skip(sizeof(uint16_t) + sizeof(uint32_t));  // the count and a reserved word
  return type;
}

// Offsets and lengths are stored in units of 16 bytes, so a stored 0x20 means byte 512. A second
// reader fetches the bytes, and its failure is passed on to the table, so that callers need to
// check only the table.
Resource ReadResourceEntry(ByteReader& table, ByteSpan file) {
  ByteReader in(file);
  in.Seek(table.U16() * kParagraph);
  const ByteSpan bytes = in.Bytes(table.U16() * kParagraph);
  table.Skip(sizeof(uint16_t));  // flags
  const uint16_t id = table.U16();
  table.Skip(sizeof(uint32_t));
  if (!in) table.Fail();
  return {id, bytes};
}

std::optional<FonResources> FindResources(ByteSpan file) {
  ByteReader in(file);
  in.Seek(kNeHeaderOffset);
  if (in.U16() != kNeSignature) return std::nullopt;
  in.Seek(kNeHeaderOffset + kResourceTableField);
  // The added two bytes step over the alignment shift, which stands in front of the first type.
  in.Seek(kNeHeaderOffset + in.U16() + sizeof kAlignmentShift);

  if (ReadTypeEntry(in) != kFontDirType) return std::nullopt;
  const uint16_t rowCount = ByteReader(ReadResourceEntry(in, file).bytes).U16();
  if (ReadTypeEntry(in) != kFontType) return std::nullopt;
  FonResources resources;
  for (uint16_t i = 0; i < rowCount && in; ++i) resources.rows.push_back(ReadResourceEntry(in, file).bytes);
  // This type's id is not compared, since the writer stores a name offset there that grows with
  // the number of rows. The id of the resource itself is checked instead.
  ReadTypeEntry(in);
  const Resource snf = ReadResourceEntry(in, file);
  if (!in || snf.id != kFirstResourceId) return std::nullopt;
  resources.snf = snf.bytes;
  return resources;
}

// One character as the raster font holds it: byte columns of the font's height.
struct Cell {
  ByteSpan bytes;
  size_t height = 0;
  int ascent = 0;

  unsigned At(size_t column, size_t y) const { return column * height < bytes.size() ? bytes[column * height + y] : 0; }
};

bool CopyGlyph(const Cell& cell, const CharMetrics& metrics, size_t shift, std::span<uint8_t> bits) {
  if (bits.empty()) return true;
  const int top = cell.ascent - metrics.ascent;
  const size_t rowBytes = PaddedRowBytes(metrics.BoxWidth(), 1);
  if (top < 0 || static_cast<size_t>(top + metrics.BoxHeight()) > cell.height) return false;
  if (rowBytes * cell.height > cell.bytes.size()) return false;

  auto out = bits.begin();
  for (auto y = static_cast<size_t>(top); out != bits.end(); ++y) {
    for (size_t column = shift / CHAR_BIT; column < shift / CHAR_BIT + rowBytes; ++column) {
      // With a shift of 3 the pair moves right by 5, so the output byte gets the low five bits of
      // one column and the top three of the next.
      const unsigned twoColumns = cell.At(column, y) << CHAR_BIT | cell.At(column + 1, y);
      *out++ = static_cast<uint8_t>(twoColumns >> (CHAR_BIT - shift % CHAR_BIT));
    }
  }
  return true;
}

bool ReadRowBitmaps(FontRec& font, unsigned row, ByteSpan resource) {
  ByteReader in(resource);
  const FntVersion version{in.U16()};
  Cell cell;
  in.Seek(kAscentField);
  cell.ascent = in.I16();
  in.Seek(kPixelHeightField);
  cell.height = in.U16();
  in.Seek(kFirstCharField);
  if (in.U8() != font.info.firstCol || in.U8() != font.info.lastCol) return false;

  const bool shifted = GlyphsSitInCells(font.info);
  ByteReader cells(resource);
  in.Seek(HeaderSize(version));
  for (unsigned column = font.info.firstCol; column <= font.info.lastCol; ++column) {
    const uint16_t width = in.U16();
    cells.Seek(version == FntVersion::V3 ? in.U32() : in.U16());
    cell.bytes = cells.Bytes(ByteColumns(width) * cell.height);
    const GlyphRec* glyph = font.GlyphAt(row, column);
    // The table entry is consumed by now, so `in` already stands at the next character.
    if (!glyph) continue;
    const auto shift = static_cast<size_t>(shifted ? std::max<int>(0, glyph->metrics.leftBearing) : 0);
    if (!CopyGlyph(cell, glyph->metrics, shift, WritableGlyphBits(font.bitmap, *glyph, 1))) return false;
  }
  return in && cells;
}

}  // namespace

FontStatus FonReadFont(FontRec& font, ByteSpan file) {
  const auto resources = FindResources(file);
  if (!resources) return FontStatus::BadFontFormat;
  if (const FontStatus status = ReadSnfResource(font, resources->snf, SnfVersions::BothCurrent);
      status != FontStatus::Successful)
    return status;
  font.format = {};
  if (resources->rows.size() != font.info.RowCount()) return FontStatus::BadFontFormat;
  if (!AllocateGlyphBitmaps(font.bitmap, 1)) return FontStatus::AllocError;
  unsigned row = font.info.firstRow;
  for (const ByteSpan resource : resources->rows) {
    if (!ReadRowBitmaps(font, row++, resource)) return FontStatus::BadFontFormat;
  }
  return FontStatus::Successful;
}

// `info` is replaced even when the status is not Successful.
FontStatus FonReadInfo(FontInfo& info, ByteSpan file) {
  const auto resources = FindResources(file);
  if (!resources) return FontStatus::BadFontFormat;
  FontRec font;
  const FontStatus status = ReadSnfResource(font, resources->snf, SnfVersions::Equal);
  info = std::move(font.info);
  return status;
}

}  // namespace xserver
