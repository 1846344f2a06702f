/*
 * Parses a PCF font in one forward pass over its tables. ReadContents lists the tables, and Seek
 * moves the shared cursor to one of them and sets its byte order. Metrics come before bitmaps,
 * whose count and sizes depend on them, and the encoding is linked to the glyphs last. Reading
 * only the info takes the same opening and closing steps and leaves out metrics and bitmaps.
 * Failures gather in the cursor, so the steps test it after reading rather than at each value.
 */
#include "xserver/fonts/formats/pcf_reader.h"

#include <algorithm>
#include <bit>

#include "base/byte_reader.h"
#include "xserver/fonts/record/bitmap_font.h"
#include "xserver/fonts/record/metrics_io.h"

namespace xserver {
namespace {

using base::ByteReader;

constexpr uint32_t kMagic = 0x70636601;
constexpr size_t kContentsEntrySize = 16;
// A 32-bit name offset, a flag byte and a 32-bit value, without padding.
constexpr size_t kPropertyEntrySize = 9;
constexpr size_t kCompressedMetricsSize = 5;
constexpr int kCompressedMetricsBias = 0x80;
constexpr uint32_t kMaxStringTableSize = 65536;
constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr size_t kPaddingCount = 4;

enum class Table : uint32_t {
  Properties = 1,
  Accelerators = 2,
  Metrics = 4,
  Bitmaps = 8,
  InkMetrics = 16,
  Encodings = 32,
  BdfAccelerators = 256,
};

// The word with which every table begins.
struct TableFormat {
  static constexpr uint32_t kIndexBits = 0x3;
  static constexpr uint32_t kMsbByteFirst = 0x4;
  static constexpr uint32_t kMsbBitFirst = 0x8;
  static constexpr int kScanUnitShift = 4;
  static constexpr uint32_t kKindBits = 0xFFFFFF00;
  static constexpr uint32_t kVariantKind = 0x100;

  // The low byte is ignored, since it describes the layout of glyphs and not the kind of table.
  bool IsDefault() const { return (word & kKindBits) == 0; }
  // Accelerators with ink bounds, or compressed metrics.
  bool IsVariant() const { return (word & kKindBits) == kVariantKind; }
  // The word 0x0E, for example, gives most significant bit and byte first, rows padded to 4 bytes
  // and a scan unit of 1 byte.
  GlyphFormat Glyphs() const {
    return {.msbBitFirst = (word & kMsbBitFirst) != 0,
            .msbByteFirst = (word & kMsbByteFirst) != 0,
            .glyphPad = 1 << (word & kIndexBits),
            .scanUnit = 1 << ((word >> kScanUnitShift) & kIndexBits)};
  }

  uint32_t word = 0;
};

CharMetrics ReadCompressedMetrics(ByteReader& in) {
  // Stored bytes are biased by 128: 0x80 means 0 and 0x7D means -3. The calls below must stay
  // inside braces, which guarantee evaluation from left to right.
  const auto next = [&in] { return static_cast<int16_t>(in.U8() - kCompressedMetricsBias); };
  return {next(), next(), next(), next(), next()};
}

std::optional<std::string_view> StringAt(base::ByteSpan table, uint32_t offset) {
  ByteReader in(table);
  in.Seek(offset);
  const std::string_view text = in.CString();
  return in ? std::optional(text) : std::nullopt;
}

// When bit order and byte order agree, the bytes of a row already lie from left to right, whatever
// the scan unit. When they differ, the bytes within each scan unit are reversed. A swap is
// therefore needed only if one side agrees and the other does not, and the group size comes from
// the side that does not. Going from most significant bit but least significant byte first, in
// units of 4, to both most significant first turns bytes 0 1 2 3 into 3 2 1 0.
void ConvertBitOrder(std::span<uint8_t> bitmaps, const GlyphFormat& from, const GlyphFormat& to) {
  if (from.msbBitFirst != to.msbBitFirst) ReverseBitsInBytes(bitmaps);
  const bool inOrderAfterwards = to.msbBitFirst == to.msbByteFirst;
  if ((from.msbBitFirst == from.msbByteFirst) != inOrderAfterwards) {
    SwapByteGroups(bitmaps, inOrderAfterwards ? from.scanUnit : to.scanUnit);
  }
}

// Reads strictly forwards: tables that lie in another order than the usual one are refused.
class PcfReader {
 public:
  // For ReadFont, `info` must be the info of the same font, because the ranges read here are used
  // for that font's encoding. The cursor only moves on, so one reader serves one call.
  PcfReader(base::ByteSpan file, FontInfo& info) : in_(file), info_(info) {}

  bool ReadFont(FontRec& font) {
    BitmapFontPrivate& bitmap = font.bitmap;
    // `font.format` is an input here: it names the layout that the bitmaps are converted to.
    if (!ReadOpeningTables() || !ReadGlyphMetrics(bitmap) || !ReadBitmaps(bitmap, font.format)) return false;
    // Ink metrics are optional, but when present there must be one for each glyph.
    if (Find(Table::InkMetrics)) {
      if (!ReadMetrics(Table::InkMetrics, bitmap.inkMetrics)) return false;
      if (bitmap.inkMetrics.size() != bitmap.glyphs.size()) return false;
    }
    if (!ReadClosingTables() || !BuildEncoding(bitmap)) return false;
    font.singleRow = info_.firstRow == info_.lastRow;
    FindDefaultGlyph(font);
    return true;
  }

  bool ReadInfo() { return ReadOpeningTables() && ReadClosingTables(); }

 private:
  struct ContentsEntry {
    Table type;
    uint32_t offset;
  };

  // Both accelerator tables fill the same fields. If the BDF one exists, the plain one is skipped
  // here and ReadClosingTables reads the other after the encodings, where it is expected to lie.
  bool ReadOpeningTables() {
    return ReadContents() && ReadProperties() &&
           (Find(Table::BdfAccelerators) || ReadAccelerators(Table::Accelerators));
  }

  bool ReadClosingTables() {
    return ReadEncodings() && (!Find(Table::BdfAccelerators) || ReadAccelerators(Table::BdfAccelerators));
  }

  bool ReadContents() {
    if (in_.U32() != kMagic) return false;
    // The product is formed in 64 bits, so a huge count cannot wrap round to a small size.
    ByteReader entries = in_.Slice(uint64_t{in_.U32()} * kContentsEntrySize);
    while (!entries.AtEnd()) {
      const Table type{entries.U32()};
      entries.Skip(2 * sizeof(uint32_t));  // the table's format and size
      contents_.push_back({type, entries.U32()});
    }
    return bool{in_};
  }

  // The first entry wins when a type is listed twice.
  const ContentsEntry* Find(Table type) const {
    const auto found = std::ranges::find(contents_, type, &ContentsEntry::type);
    return found == contents_.end() ? nullptr : &*found;
  }

  // A missing table, or one that starts before the cursor, marks the cursor as failed. The
  // returned format says nothing of that, so callers must also test `in_`.
  TableFormat Seek(Table type) {
    const ContentsEntry* entry = Find(type);
    if (!entry || entry->offset < in_.Position()) in_.Fail();
    if (entry) in_.Seek(entry->offset);
    // The format word is little-endian even when the table is not, and the table before may have
    // left the order at big.
    in_.SetOrder(base::ByteOrder::Little);
    const TableFormat format{in_.U32()};
    if (format.Glyphs().msbByteFirst) in_.SetOrder(base::ByteOrder::Big);
    return format;
  }

  bool ReadProperties() {
    if (!Seek(Table::Properties).IsDefault()) return false;
    const uint32_t count = in_.U32();
    ByteReader entries = in_.Slice(uint64_t{count} * kPropertyEntrySize);
    // Pads the entries to a multiple of four bytes. Three entries take 27 bytes, and -3 modulo 4
    // is 1, which makes 28. The count can stand for the size because 9 and 1 leave the same
    // remainder.
    in_.Skip(-count % sizeof(uint32_t));
    const base::ByteSpan strings = in_.Bytes(in_.U32());
    if (!in_ || count > kMaxFontProperties || strings.size() > kMaxStringTableSize) return false;

    while (!entries.AtEnd()) {
      const auto name = StringAt(strings, entries.U32());
      const bool isString = entries.U8() != 0;
      const int32_t value = entries.I32();
      // For a string property the value is an offset into the string table, just like the name.
      const auto text = isString ? StringAt(strings, static_cast<uint32_t>(value)) : std::nullopt;
      if (!name || (isString && !text)) return false;
      info_.properties.push_back(text ? FontProperty::String(*name, *text) : FontProperty::Integer(*name, value));
    }
    return true;
  }

  bool ReadAccelerators(Table type) {
    const TableFormat format = Seek(type);
    if (!format.IsDefault() && !format.IsVariant()) return false;
    // The order of this list is the order of the bytes in the file. With the direction and one
    // skipped byte they fill eight bytes.
    for (bool* flag : {&info_.noOverlap, &info_.constantMetrics, &info_.terminalFont, &info_.constantWidth,
                       &info_.inkInside, &info_.inkMetrics}) {
      *flag = in_.U8() & 1;
    }
    info_.drawDirection = in_.U8() & 1 ? DrawDirection::RightToLeft : DrawDirection::LeftToRight;
    in_.Skip(1);
    // The file holds 32 bits for each of these, of which the low 16 are kept.
    for (int16_t* value : {&info_.fontAscent, &info_.fontDescent, &info_.maxOverlap}) {
      *value = static_cast<int16_t>(in_.I32());
    }
    info_.minBounds = ReadCharMetrics(in_);
    info_.maxBounds = ReadCharMetrics(in_);
    // Without ink bounds in the table, the ordinary bounds stand in for them.
    info_.inkMinBounds = format.IsVariant() ? ReadCharMetrics(in_) : info_.minBounds;
    info_.inkMaxBounds = format.IsVariant() ? ReadCharMetrics(in_) : info_.maxBounds;
    return bool{in_};
  }

  bool ReadMetrics(Table type, std::vector<CharMetrics>& metrics) {
    const TableFormat format = Seek(type);
    const bool compressed = format.IsVariant();
    const uint64_t count = compressed ? in_.U16() : in_.U32();
    ByteReader records = in_.Slice(count * (compressed ? kCompressedMetricsSize : kCharMetricsSize));
    // This check must precede the resize: the records have to fit in the file before the count
    // decides how much memory is taken.
    if (!in_ || !(compressed || format.IsDefault())) return false;
    metrics.resize(static_cast<size_t>(count));
    for (CharMetrics& record : metrics) record = compressed ? ReadCompressedMetrics(records) : ReadCharMetrics(records);
    return true;
  }

  bool ReadGlyphMetrics(BitmapFontPrivate& bitmap) {
    std::vector<CharMetrics> metrics;
    if (!ReadMetrics(Table::Metrics, metrics)) return false;
    bitmap.glyphs.reserve(metrics.size());
    for (const CharMetrics& box : metrics) bitmap.glyphs.push_back({box});
    // Boxes are checked here because the bitmap sizes are computed from them later.
    return std::ranges::all_of(metrics, &CharMetrics::HasValidBox);
  }

  bool ReadBitmaps(BitmapFontPrivate& bitmap, const GlyphFormat& wanted) {
    const TableFormat format = Seek(Table::Bitmaps);
    if (!format.IsDefault() || in_.U32() != bitmap.glyphs.size()) return false;
    const GlyphFormat stored = format.Glyphs();
    ByteReader offsets = in_.Slice(uint64_t{bitmap.glyphs.size()} * sizeof(uint32_t));
    uint32_t sizeForPadding[kPaddingCount];
    for (uint32_t& size : sizeForPadding) size = in_.U32();
    // The table gives a total size for row paddings of 1, 2, 4 and 8 bytes. A padding of 4 has two
    // trailing zero bits and so picks the third.
    const base::ByteSpan data = in_.Bytes(sizeForPadding[std::countr_zero(static_cast<unsigned>(stored.glyphPad))]);
    if (!in_ || !AllocateGlyphBitmaps(bitmap, wanted.glyphPad)) return false;

    // The conversion works in place, so it needs a copy of the file's bytes.
    base::ByteVector block(data.begin(), data.end());
    ConvertBitOrder(block, stored, wanted);
    ByteReader rows(block);
    for (const GlyphRec& glyph : bitmap.glyphs) {
      // Offsets count from the start of the bitmap data and may come in any order, since `rows` is
      // not bound to move forwards.
      rows.Seek(offsets.U32());
      const base::ByteSpan bits = rows.Bytes(GlyphBitmapBytes(glyph.metrics, stored.glyphPad));
      if (!rows) return false;
      RepadGlyphRows(bits.data(), WritableGlyphBits(bitmap, glyph, wanted.glyphPad).data(), stored.glyphPad,
                     wanted.glyphPad, glyph.metrics.BoxWidth(), glyph.metrics.BoxHeight());
    }
    return true;
  }

  bool ReadEncodings() {
    if (!Seek(Table::Encodings).IsDefault()) return false;
    for (uint16_t* value : {&info_.firstCol, &info_.lastCol, &info_.firstRow, &info_.lastRow, &info_.defaultChar}) {
      *value = in_.U16();
    }
    // The range must be valid before CellCount turns it into a table size.
    if (!info_.HasValidRange()) return false;
    glyphIndexes_.resize(info_.CellCount());
    for (uint16_t& index : glyphIndexes_) index = in_.U16();
    info_.allExist = std::ranges::find(glyphIndexes_, kNoGlyph) == glyphIndexes_.end();
    return bool{in_};
  }

  // Indexes are checked only here, because ReadInfo loads no glyphs to check them against. A cell
  // without a glyph becomes a null pointer.
  bool BuildEncoding(BitmapFontPrivate& bitmap) const {
    bitmap.encoding.reserve(glyphIndexes_.size());
    for (const uint16_t index : glyphIndexes_) {
      if (index != kNoGlyph && index >= bitmap.glyphs.size()) return false;
      // The encoding points into `glyphs`, so that vector must not grow or be reallocated from
      // here on.
      bitmap.encoding.push_back(index == kNoGlyph ? nullptr : &bitmap.glyphs[index]);
    }
    return true;
  }

  ByteReader in_;
  FontInfo& info_;
  std::vector<ContentsEntry> contents_;
  // Filled by ReadEncodings, one for each cell of the range, and kept until BuildEncoding turns
  // them into pointers.
  std::vector<uint16_t> glyphIndexes_;
};

}  // namespace

// A malformed file is reported as AllocError too, so the status does not tell it from a lack of
// memory.
FontStatus PcfReadFont(FontRec& font, base::ByteSpan file) {
  return PcfReader(file, font.info).ReadFont(font) ? FontStatus::Successful : FontStatus::AllocError;
}

FontStatus PcfReadInfo(FontInfo& info, base::ByteSpan file) {
  return PcfReader(file, info).ReadInfo() ? FontStatus::Successful : FontStatus::AllocError;
}

}  // namespace xserver
