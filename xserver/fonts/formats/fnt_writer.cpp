/*
 * Writes one row of an X font as a Windows FNT resource. The constructor scans the whole font
 * once, to choose the version and find the extreme ink widths, so that all rows share them. For
 * each row WriteRow first computes a layout with all sizes and offsets, then writes header,
 * character table and face name to match it, and finally draws the glyphs into the zeroed space
 * behind. X bitmaps run row by row, while the cells of the resource run down one byte-wide column
 * after the other.
 */
#include "xserver/fonts/formats/fnt_writer.h"

#include <algorithm>
#include <climits>

#include "base/enums.h"
#include "xserver/fonts/names/completion.h"
#include "xserver/fonts/names/font_name.h"

namespace xserver {
namespace {

using fon::FntVersion;

constexpr size_t kLargestVersion2Row = 20000;  // bytes of X bitmaps
constexpr size_t kCopyrightSize = 60;
constexpr uint16_t kRasterType = 0;
constexpr int kNormalWeight = 400;
constexpr double kWindowsWeightPerXWeight = 0.9;
constexpr uint8_t kFixedPitchAndFamily = 0x52;
constexpr uint8_t kVariablePitchAndFamily = 0x51;
constexpr uint32_t kFixedFlag = 1;
constexpr uint32_t kProportionalFlag = 2;
constexpr size_t kLeadingAndStyleBytes = 7;  // two leadings, italic, underline and strike-out

// A property given as text counts by the number at its start.
std::optional<int> NumericProperty(const FontInfo& info, std::string_view name) {
  const FontProperty* property = info.FindProperty(name);
  if (!property) return std::nullopt;
  return property->text ? LeadingNumber(*property->text) : property->value;
}

std::string_view Copyright(const FontInfo& info) {
  const std::string_view text = info.StringProperty("COPYRIGHT").value_or("");
  // The result is shorter than the field in every case: 59 characters stay whole, while 60 or more
  // are cut to 58.
  return text.size() < kCopyrightSize ? text : text.substr(0, kCopyrightSize - 2);
}

// Windows takes these as 16-bit fields whatever the font says.
uint16_t Low16(auto value) { return static_cast<uint16_t>(value); }

}  // namespace

FntWriter::FntWriter(const FontRec& font)
    : font_(font),
      info_(font.info),
      pixelHeight_(static_cast<size_t>(std::max(0, font.info.maxBounds.BoxHeight()))),
      glyphsSitInCells_(fon::GlyphsSitInCells(font.info)) {
  for (unsigned row = info_.firstRow; row <= info_.lastRow; ++row) {
    size_t rowBytes = 0;
    for (unsigned column = info_.firstCol; column <= info_.lastCol; ++column) {
      const GlyphRec* glyph = font.GlyphAt(row, column);
      if (!glyph) continue;
      rowBytes += GlyphBitmapBytes(glyph->metrics, 1);
      // One row above the limit is enough to move the whole font to version 3.
      if (rowBytes > kLargestVersion2Row) version_ = FntVersion::V3;
      largestInkWidth_ = std::max(largestInkWidth_, glyph->metrics.BoxWidth());
      smallestInkWidth_ = std::min(smallestInkWidth_, glyph->metrics.BoxWidth());
    }
  }
}

FontStatus FntWriter::WriteRow(unsigned row, std::string_view faceName, size_t maxSize,
                               base::ByteVector& resource) const {
  const RowLayout layout = LayOutRow(row, faceName);
  // Version 2 keeps its bitmap offsets in 16 bits, so a larger resource could not be addressed.
  if (version_ == FntVersion::V2 && layout.size > UINT16_MAX) return FontStatus::AllocError;
  if (layout.size > maxSize) return FontStatus::FileTooLarge;

  base::ByteWriter out;
  WriteHeader(out, layout);
  WriteCharTable(out, layout);
  resource = out.CString(faceName).Take();
  // Adds the space for the bitmaps as zeros, which DrawCell relies on, since it only sets bits.
  resource.resize(layout.size);

  std::span<uint8_t> bits = std::span(resource).subspan(layout.bitsOffset);
  for (unsigned i = 0; i < info_.ColumnCount(); ++i) {
    const size_t cellSize = fon::ByteColumns(layout.widths[i]) * pixelHeight_;
    const GlyphRec* glyph = font_.GlyphAt(row, info_.firstCol + i);
    if (glyph && !DrawCell(*glyph, bits.first(cellSize))) return FontStatus::BadFontFormat;
    // Moves on even when the character has no glyph. Its cell stays blank, and the next one still
    // begins where the character table says.
    bits = bits.subspan(cellSize);
  }
  return FontStatus::Successful;
}

FntWriter::RowLayout FntWriter::LayOutRow(unsigned row, std::string_view faceName) const {
  RowLayout layout;
  layout.maxWidth = std::max<int>(info_.maxBounds.width, info_.constantWidth ? 0 : largestInkWidth_);
  for (unsigned column = info_.firstCol; column <= info_.lastCol; ++column) {
    const GlyphRec* glyph = font_.GlyphAt(row, column);
    const CharMetrics metrics = glyph ? glyph->metrics : CharMetrics{};
    const int width = layout.widths.emplace_back(std::max(0, CellWidth(metrics)));
    if (glyphsSitInCells_ && metrics.width < metrics.BoxWidth()) layout.maxWidth = std::max(layout.maxWidth, width);
  }
  // One entry more than there are characters, a blank cell rounded up to whole bytes: a maxWidth
  // of 10 gives 16.
  layout.widths.push_back(static_cast<int>(CHAR_BIT * fon::ByteColumns(layout.maxWidth)));

  for (const int width : layout.widths) layout.columns += fon::ByteColumns(width);
  layout.faceOffset = fon::HeaderSize(version_) + layout.widths.size() * fon::CharEntrySize(version_);
  // The extra byte is the zero that ends the face name.
  layout.bitsOffset = layout.faceOffset + faceName.size() + 1;
  // Computed in 64 bits and then capped, so that a huge font fails the size checks in WriteRow
  // instead of wrapping to a small number.
  const uint64_t size = layout.bitsOffset + uint64_t{layout.columns} * pixelHeight_;
  layout.size = static_cast<size_t>(std::min<uint64_t>(size, UINT32_MAX));
  return layout;
}

// Leaves room for the left bearing by which DrawCell shifts a glyph. When glyphs sit in cells, an
// advance of 8 with bearings 2 and 10 gives 10, with bearings 1 and 6 it gives 8, and an advance
// of 5 with bearings -1 and 7 gives the box width 8.
int FntWriter::CellWidth(const CharMetrics& metrics) const {
  const int box = metrics.BoxWidth();
  if (!glyphsSitInCells_) return box == 0 ? metrics.width : box;
  if (metrics.width < box) return metrics.leftBearing > 0 ? metrics.rightBearing : box;
  return metrics.leftBearing >= metrics.width || box == metrics.width ? metrics.rightBearing : metrics.width;
}

void FntWriter::WriteHeader(base::ByteWriter& out, const RowLayout& layout) const {
  const auto weight = NumericProperty(info_, "WEIGHT");
  const bool fixed = info_.constantWidth;
  const int pixelWidth = fixed ? info_.maxBounds.width : 0;

  out.U16(base::ToNumber(version_)).U32(static_cast<uint32_t>(layout.size));
  out.FixedText(Copyright(info_), kCopyrightSize).U16(kRasterType);
  out.U16(Low16(NumericProperty(info_, "POINT_SIZE").value_or(0)));
  out.U16(Low16(NumericProperty(info_, "RESOLUTION_Y").value_or(kLowResolution)));
  out.U16(Low16(NumericProperty(info_, "RESOLUTION_X").value_or(kLowResolution)));
  out.I16(info_.maxBounds.ascent).Zeros(kLeadingAndStyleBytes);
  // A WEIGHT of 445 becomes 400 after truncation, the same as when the property is missing.
  out.U16(Low16(weight ? TruncateToInt(*weight * kWindowsWeightPerXWeight) : kNormalWeight)).U8(fon::kCharacterSet);
  out.U16(Low16(pixelWidth)).U16(Low16(pixelHeight_)).U8(fixed ? kFixedPitchAndFamily : kVariablePitchAndFamily);
  out.U16(Low16(fixed ? pixelWidth : (smallestInkWidth_ + largestInkWidth_) / 2)).U16(Low16(layout.maxWidth));
  out.U8(static_cast<uint8_t>(info_.firstCol)).U8(static_cast<uint8_t>(info_.lastCol));
  // Both characters are stored relative to the first one: with a first column of 32, the space is
  // written as 0.
  out.U8(static_cast<uint8_t>(info_.defaultChar - info_.firstCol)).U8(static_cast<uint8_t>(' ' - info_.firstCol));
  out.U16(Low16(layout.columns));
  out.U32(0).U32(static_cast<uint32_t>(layout.faceOffset));        // no device name; the face name
  out.U32(0).U32(static_cast<uint32_t>(layout.bitsOffset)).U8(0);  // no address in memory; the bitmaps
  if (version_ == FntVersion::V3) out.U32(fixed ? kFixedFlag : kProportionalFlag);
  // Fills up to the exact header size on which the offsets of the layout are based.
  out.Zeros(fon::HeaderSize(version_) - out.Size());
}

void FntWriter::WriteCharTable(base::ByteWriter& out, const RowLayout& layout) const {
  size_t offset = layout.bitsOffset;
  for (const int width : layout.widths) {
    out.U16(Low16(width));
    // The narrow form loses nothing, because WriteRow has refused version 2 resources above 16
    // bits.
    version_ == FntVersion::V3 ? out.U32(static_cast<uint32_t>(offset)) : out.U16(Low16(offset));
    offset += fon::ByteColumns(width) * pixelHeight_;
  }
}

bool FntWriter::DrawCell(const GlyphRec& glyph, std::span<uint8_t> cell) const {
  const CharMetrics& metrics = glyph.metrics;
  if (GlyphBitmapBytes(metrics, 1) == 0) return true;
  // `put` guards only the column, so a glyph that reaches above or below the cell must be turned
  // away here, or it would write into a neighbouring column.
  if (!glyph.bits || metrics.ascent > info_.maxBounds.ascent || metrics.descent > info_.maxBounds.descent) return false;

  const auto shift = static_cast<size_t>(glyphsSitInCells_ ? std::max<int>(0, metrics.leftBearing) : 0);
  const auto top = static_cast<size_t>(info_.maxBounds.ascent - metrics.ascent);
  const size_t rowBytes = PaddedRowBytes(metrics.BoxWidth(), 1);
  const auto put = [&](size_t column, size_t y, unsigned bits) {
    // Drops the part that a shifted glyph pushes past the last column.
    if (column * pixelHeight_ < cell.size()) cell[column * pixelHeight_ + y] |= static_cast<uint8_t>(bits);
  };
  const uint8_t* source = glyph.bits;
  for (size_t y = top; y < top + static_cast<size_t>(metrics.BoxHeight()); ++y) {
    for (size_t column = shift / CHAR_BIT; column < shift / CHAR_BIT + rowBytes; ++column) {
      // Spreads a source byte over two columns: with a shift of 3, FF becomes 1F in the first and
      // E0 in the second.
      const unsigned twoColumns = unsigned{*source++} << (CHAR_BIT - shift % CHAR_BIT);
      put(column, y, twoColumns >> CHAR_BIT);
      put(column + 1, y, twoColumns);
    }
  }
  return true;
}

}  // namespace xserver
