/*
 * Writes the bytes of a font server's answers from a FontRec, for tests to play back. The
 * Fs...Body functions produce bodies without a header, and FsMessage wraps one with its type,
 * sequence number and length; FsSetup stands apart, as the opening answer has a layout of its own.
 * Tables of offsets and the data they point to are collected in two writers, because the table
 * goes first but is only known once the data is laid out.
 */
#include "xserver/fonts/testing/fs_script.h"

#include "xserver/fonts/record/bitmap_font.h"
#include "xserver/fonts/record/metrics_io.h"

namespace xserver::samples {
namespace {

using base::ByteWriter;

uint32_t Count(size_t size) { return static_cast<uint32_t>(size); }

void WriteChar(ByteWriter& out, unsigned row, unsigned column) {
  out.U8(static_cast<uint8_t>(row)).U8(static_cast<uint8_t>(column));
}

}  // namespace

// The alternates are written first because the header gives their total length in units of four
// bytes. Each is padded, so the division is exact; a name's length has one byte, so it may not
// exceed 255.
std::string FsSetup(int version, int status, const std::vector<std::string>& alternates) {
  ByteWriter names;
  for (const std::string& name : alternates) names.U8(0).U8(static_cast<uint8_t>(name.size())).Text(name).Align(4);
  ByteWriter out;
  out.U16(static_cast<uint16_t>(status)).U16(static_cast<uint16_t>(version)).U16(0);
  out.U8(static_cast<uint8_t>(alternates.size())).U8(0).U16(static_cast<uint16_t>(names.Size() / 4)).U16(0);
  out.Bytes(names.View());
  // Only a successful setup has this block. Its 4 + 2 + 2 + 4 + 6 = 18 bytes are padded to 20,
  // which is the leading 5 in units of four bytes, and the 6 is the length of the text; a change
  // of text affects both.
  if (status == 0) out.U32(5).U16(4096).U16(6).U32(1).Text("Script").Align(4);
  return std::string(base::AsText(out.View()));
}

std::string FsMessage(int type, int detail, int sequence, base::ByteSpan body) {
  ByteWriter out;
  out.U8(static_cast<uint8_t>(type)).U8(static_cast<uint8_t>(detail)).U16(static_cast<uint16_t>(sequence));
  // The length counts the 8-byte header as 2 units and rounds the body up: 5 bytes of body give 2
  // + 2 = 4 units, or 16 bytes with the padding.
  out.U32(Count(2 + (body.size() + 3) / 4)).Bytes(body).Align(4);
  return std::string(base::AsText(out.View()));
}

base::ByteVector FsOpenBody(uint32_t otherId) { return ByteWriter().U32(otherId).U32(1).Take(); }

base::ByteVector FsInfoBody(const FontRec& font) {
  const FontInfo& info = font.info;
  ByteWriter out;
  out.U32(info.allExist);
  WriteChar(out, info.firstRow, info.firstCol);
  WriteChar(out, info.lastRow, info.lastCol);
  out.U16(0);
  WriteChar(out, info.defaultChar / kCharsPerRow, info.defaultChar % kCharsPerRow);
  WriteCharMetrics(out, info.inkMinBounds);
  WriteCharMetrics(out, info.inkMaxBounds);
  out.I16(info.fontAscent).I16(info.fontDescent);

  ByteWriter offsets;
  ByteWriter data;
  const auto store = [&](std::string_view text) {
    // The offset is taken before the text is appended, and counts from the start of the data.
    offsets.U32(Count(data.Size())).U32(Count(text.size()));
    data.Text(text);
  };
  for (const FontProperty& property : info.properties) {
    store(property.name);
    if (property.text) store(*property.text);
    // Both kinds take 20 bytes per property. An integer puts its value where a text has its
    // offset, and 0 for the length.
    property.text ? offsets.U32(0) : offsets.I32(property.value).U32(0).U32(2);
  }
  return out.U32(Count(info.properties.size())).U32(Count(data.Size())).Bytes(offsets.View()).Bytes(data.View()).Take();
}

base::ByteVector FsExtentsBody(const FontRec& font) {
  ByteWriter out;
  out.U32(Count(font.info.CellCount()));
  // An empty cell is sent as zero metrics, so that later cells keep their places.
  for (const GlyphRec* glyph : font.bitmap.encoding)
    WriteCharMetrics(out, glyph ? font.InkMetrics(*glyph) : CharMetrics{});
  return out.Take();
}

base::ByteVector FsBitmapsBody(const FontRec& font, const std::vector<unsigned>& codes, bool wholeCells,
                               int following) {
  ByteWriter offsets;
  ByteWriter data;
  for (const unsigned code : codes) {
    // Stays empty for a code without a glyph, which still gets an entry of length 0, so that
    // entries and codes match one to one.
    base::ByteVector bits;
    if (const GlyphRec* glyph = font.GlyphAt(code / kCharsPerRow, code % kCharsPerRow)) {
      const CharMetrics& box = wholeCells ? glyph->metrics : font.InkMetrics(*glyph);
      // The buffer must have the size of the chosen box before the glyph is reshaped into it.
      bits.resize(GlyphBitmapBytes(box, 1));
      ReshapeGlyphBitmap(font.format, *glyph, box, bits);
    }
    offsets.U32(Count(data.Size())).U32(Count(bits.size()));
    data.Bytes(bits);
  }
  return ByteWriter()
      .I32(following)
      .U32(Count(codes.size()))
      .U32(Count(data.Size()))
      .Bytes(offsets.View())
      .Bytes(data.View())
      .Take();
}

base::ByteVector FsListBody(const std::vector<std::string>& names) {
  ByteWriter out;
  out.U32(0).U32(Count(names.size()));
  // One byte holds the length, so names are limited to 255 characters.
  for (const std::string& name : names) out.U8(static_cast<uint8_t>(name.size())).Text(name);
  return out.Take();
}

base::ByteVector FsListInfoBody(const FontRec& font, std::string_view name, int following) {
  return ByteWriter().I32(following).Bytes(FsInfoBody(font)).Text(name).Take();
}

// Includes codes that have no glyph. For row 1 and columns 0x41 to 0x42 it gives 0x141 and 0x142,
// which FsBitmapsBody splits again by kCharsPerRow.
std::vector<unsigned> AllCodes(const FontRec& font) {
  std::vector<unsigned> codes;
  for (unsigned row = font.info.firstRow; row <= font.info.lastRow; ++row) {
    for (unsigned column = font.info.firstCol; column <= font.info.lastCol; ++column)
      codes.push_back(row * kCharsPerRow + column);
  }
  return codes;
}

}  // namespace xserver::samples
