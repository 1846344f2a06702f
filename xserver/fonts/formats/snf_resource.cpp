/*
 * Turns a font's information, glyph metrics, properties and ink metrics into one block of bytes
 * and back. Both directions follow the same sequence: the information record, an entry for each
 * cell of the code range, the property table, its string pool and, if the record's flag says so,
 * the ink section. Nothing marks where a section starts, so a change to a writing function needs
 * the same change in its reading counterpart. The functions for the later sections leave errors in
 * the shared reader, which ReadSnfResource checks once at the end.
 */
#include "xserver/fonts/formats/snf_resource.h"

#include "base/enums.h"
#include "xserver/fonts/record/bitmap_font.h"
#include "xserver/fonts/record/metrics_io.h"

namespace xserver {
namespace {

using base::ByteReader;
using base::ByteWriter;

constexpr uint16_t kVersion = 4;
constexpr uint16_t kPixelDepth = 1;
constexpr uint16_t kGlyphSets = 1;
// The 12 bytes of the metrics and the 32-bit word. ReadGlyphTable cuts out its table by this size,
// so it must match what WriteGlyphEntry puts out.
constexpr size_t kGlyphEntrySize = 16;
// Two 32-bit values and a 16-bit flag: 4 + 4 + 2.
constexpr size_t kPropertyEntrySize = 10;

enum class InfoFlag : uint32_t { ConstantWidth = 0x2, InkInside = 0x4, InkMetrics = 0x8 };

// The word behind the metrics of a glyph entry.
constexpr uint32_t kByteOffsetBits = 0xFFFFFF;
// Lies just above the 24 offset bits: a glyph that starts at byte 0x20 has the word 0x1000020.
constexpr uint32_t kGlyphExists = 0x1000000;

void WriteGlyphEntry(ByteWriter& out, const CharMetrics& metrics, uint32_t word = 0) {
  WriteCharMetrics(out, metrics);
  out.U32(word);
}

// Drops the word, since ReadGlyphTable tells an absent glyph by its metrics alone.
CharMetrics ReadGlyphEntry(ByteReader& in) {
  const CharMetrics metrics = ReadCharMetrics(in);
  in.Skip(sizeof(uint32_t));
  return metrics;
}

// The format marks a glyph as absent when it has no bitmap bytes and the next one in its row starts in its place.
bool CountsAsExisting(const FontRec& font, size_t cell) {
  const GlyphRec* glyph = font.bitmap.encoding[cell];
  if (!glyph) return false;
  // The last column has no next glyph in its row, which also keeps cell + 1 inside the table. With
  // 3 columns, cells 2 and 5 end here.
  if (GlyphBitmapBytes(glyph->metrics, 1) > 0 || (cell + 1) % font.info.ColumnCount() == 0) return true;
  const GlyphRec* next = font.bitmap.encoding[cell + 1];
  return glyph->bits != (next ? next->bits : nullptr);
}

void WriteInfoRecord(ByteWriter& out, const FontRec& font, size_t stringPoolSize, uint32_t bitmapBytes) {
  const FontInfo& info = font.info;
  base::Flags<InfoFlag> flags;
  flags.Set(InfoFlag::ConstantWidth, info.constantWidth);
  flags.Set(InfoFlag::InkInside, info.inkInside);
  // Must follow the same condition as the ink section in WriteSnfResource, because the reader
  // learns only from this flag that the section is there.
  flags.Set(InfoFlag::InkMetrics, !font.bitmap.inkMetrics.empty());

  out.U16(kVersion).U16(info.allExist).U16(base::ToNumber(info.drawDirection));
  out.U16(info.noOverlap).U16(info.constantMetrics).U16(info.terminalFont).U32(flags.Bits());
  out.U16(info.firstCol).U16(info.lastCol).U16(info.firstRow).U16(info.lastRow);
  out.U16(static_cast<uint16_t>(info.properties.size())).U16(static_cast<uint16_t>(stringPoolSize));
  out.U16(info.defaultChar).I16(info.fontDescent).I16(info.fontAscent);
  WriteGlyphEntry(out, info.minBounds);
  WriteGlyphEntry(out, info.maxBounds, bitmapBytes & kByteOffsetBits);
  out.U16(kPixelDepth).U16(kGlyphSets).U16(kVersion);
}

// Returns the size of all bitmaps, which are counted as lying one after the other in code order.
uint32_t WriteGlyphTable(ByteWriter& out, const FontRec& font) {
  // Bitmaps of 13 and 26 bytes get the words 0x1000000 and 0x100000D, and the result is 39.
  uint32_t offset = 0;
  for (size_t cell = 0; cell < font.bitmap.encoding.size(); ++cell) {
    const GlyphRec* glyph = font.bitmap.encoding[cell];
    const CharMetrics metrics = glyph ? glyph->metrics : CharMetrics{};
    WriteGlyphEntry(out, metrics, CountsAsExisting(font, cell) ? kGlyphExists | (offset & kByteOffsetBits) : 0);
    offset += static_cast<uint32_t>(GlyphBitmapBytes(metrics, 1));
  }
  return offset;
}

void WriteProperties(ByteWriter& table, ByteWriter& pool, const FontInfo& info) {
  const auto store = [&pool](std::string_view text) {
    const auto offset = static_cast<uint32_t>(pool.Size());
    pool.CString(text);
    return offset;
  };
  for (const FontProperty& property : info.properties) {
    // The table holds offsets into the pool. For the name "FONT" and the text "a" these are 0 and
    // 5, as each string is stored with its closing null.
    table.U32(store(property.name));
    table.U32(property.text ? store(*property.text) : static_cast<uint32_t>(property.value));
    table.U16(property.text.has_value());
  }
  // The padding is part of the pool size that is checked and stored, so the reader steps over it
  // with the strings.
  pool.Align(sizeof(uint32_t));
}

void WriteInkSection(ByteWriter& out, const FontRec& font) {
  WriteGlyphEntry(out, font.info.inkMinBounds);
  WriteGlyphEntry(out, font.info.inkMaxBounds);
  for (size_t cell = 0; cell < font.bitmap.encoding.size(); ++cell) {
    // A null cell never counts as existing, so the pointer is followed only where there is a
    // glyph.
    WriteGlyphEntry(out, CountsAsExisting(font, cell) ? font.InkMetrics(*font.bitmap.encoding[cell]) : CharMetrics{});
  }
}

struct PropertySizes {
  uint16_t count = 0;
  uint16_t stringPool = 0;
};

FontStatus ReadInfoRecord(ByteReader& in, FontInfo& info, PropertySizes& sizes, SnfVersions versions) {
  const uint16_t version = in.U16();
  info.allExist = in.U16() != 0;
  info.drawDirection = in.U16() != 0 ? DrawDirection::RightToLeft : DrawDirection::LeftToRight;
  for (bool* flag : {&info.noOverlap, &info.constantMetrics, &info.terminalFont}) *flag = in.U16() != 0;
  const auto flags = base::Flags<InfoFlag>::FromBits(in.U32());
  info.constantWidth = flags.Has(InfoFlag::ConstantWidth);
  info.inkInside = flags.Has(InfoFlag::InkInside);
  info.inkMetrics = flags.Has(InfoFlag::InkMetrics);
  for (uint16_t* value : {&info.firstCol, &info.lastCol, &info.firstRow, &info.lastRow, &sizes.count, &sizes.stringPool,
                          &info.defaultChar}) {
    *value = in.U16();
  }
  info.fontDescent = in.I16();
  info.fontAscent = in.I16();
  // The ink bounds start out equal to the ordinary ones and keep that value unless ReadInkSection
  // replaces them.
  info.inkMinBounds = info.minBounds = ReadGlyphEntry(in);
  info.inkMaxBounds = info.maxBounds = ReadGlyphEntry(in);
  in.Skip(sizeof kPixelDepth + sizeof kGlyphSets);
  const uint16_t closingVersion = in.U16();
  // Comes before the version check, so a record that is cut short is BadFontFormat in both modes.
  // It also bounds the counts before they size anything.
  if (!in || !info.HasValidRange() || sizes.count > kMaxFontProperties) return FontStatus::BadFontFormat;
  if (versions == SnfVersions::Equal)
    return version == closingVersion ? FontStatus::Successful : FontStatus::BadFontFormat;
  return version == kVersion && closingVersion == kVersion ? FontStatus::Successful : FontStatus::BadFontName;
}

void ReadGlyphTable(ByteReader& in, FontRec& font) {
  ByteReader table = in.Slice(font.info.CellCount() * kGlyphEntrySize);
  // Leaves before the resize, so a large code range in a short resource allocates no glyphs.
  if (!table) return;
  BitmapFontPrivate& bitmap = font.bitmap;
  // The encoding table keeps pointers to these elements, so they must all exist before the first
  // pointer is taken.
  bitmap.glyphs.resize(font.info.CellCount());
  for (GlyphRec& glyph : bitmap.glyphs) {
    glyph.metrics = ReadGlyphEntry(table);
    if (!glyph.metrics.HasValidBox()) in.Fail();
    // Undoes what WriteGlyphTable does for a null cell, which it stores as all zeros.
    bitmap.encoding.push_back(glyph.metrics.AllZero() ? nullptr : &glyph);
  }
}

void ReadProperties(ByteReader& in, FontInfo& info, PropertySizes sizes) {
  ByteReader table = in.Slice(size_t{sizes.count} * kPropertyEntrySize);
  ByteReader pool = in.Slice(sizes.stringPool);
  const auto textAt = [&pool](uint32_t offset) {
    pool.Seek(offset);
    return pool.CString();
  };
  while (!table.AtEnd()) {
    const std::string_view name = textAt(table.U32());
    // Read as signed for the sake of integers: -2 is stored as 0xFFFFFFFE. For a string the same
    // bits are turned back into a pool offset.
    const int32_t value = table.I32();
    info.properties.push_back(table.U16() ? FontProperty::String(name, textAt(static_cast<uint32_t>(value)))
                                          : FontProperty::Integer(name, value));
  }
  // The pool is a reader of its own, so an offset outside it has to be reported to the main reader
  // here.
  if (!pool) in.Fail();
}

// Needs the glyphs from ReadGlyphTable, as it reads one entry for each of them and adds its result
// in the same order.
void ReadInkSection(ByteReader& in, FontRec& font) {
  font.info.inkMinBounds = ReadGlyphEntry(in);
  font.info.inkMaxBounds = ReadGlyphEntry(in);
  for (const GlyphRec& glyph : font.bitmap.glyphs) {
    // A glyph without bitmap bytes has no ink entry, but it keeps its width.
    const CharMetrics ink = ReadGlyphEntry(in);
    font.bitmap.inkMetrics.push_back(ink.AllZero() && GlyphBitmapBytes(glyph.metrics, 1) == 0 ? glyph.metrics : ink);
  }
}

}  // namespace

std::optional<base::ByteVector> WriteSnfResource(const FontRec& font) {
  ByteWriter glyphs;
  // The information record comes first in the block but needs the bitmap and pool sizes, so these
  // parts are built in writers of their own beforehand.
  const uint32_t bitmapBytes = WriteGlyphTable(glyphs, font);
  ByteWriter properties;
  ByteWriter stringPool;
  WriteProperties(properties, stringPool, font.info);
  // WriteInfoRecord cuts both numbers to 16 bits, so they have to be checked before it runs.
  if (font.info.properties.size() > kMaxFontProperties || stringPool.Size() > UINT16_MAX) return std::nullopt;

  ByteWriter out;
  WriteInfoRecord(out, font, stringPool.Size(), bitmapBytes);
  out.Bytes(glyphs.View()).Bytes(properties.View()).Bytes(stringPool.View());
  if (!font.bitmap.inkMetrics.empty()) WriteInkSection(out, font);
  return out.Take();
}

FontStatus ReadSnfResource(FontRec& font, base::ByteSpan resource, SnfVersions versions) {
  ByteReader in(resource);
  PropertySizes sizes;
  if (const FontStatus status = ReadInfoRecord(in, font.info, sizes, versions); status != FontStatus::Successful)
    return status;
  ReadGlyphTable(in, font);
  ReadProperties(in, font.info, sizes);
  if (font.info.inkMetrics) ReadInkSection(in, font);
  // Catches what went wrong in any of the three sections above. The font is then partly filled.
  if (!in) return FontStatus::BadFontFormat;
  font.singleRow = font.info.firstRow == font.info.lastRow;
  FindDefaultGlyph(font);
  return FontStatus::Successful;
}

}  // namespace xserver
