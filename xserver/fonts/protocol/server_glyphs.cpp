/*
 * Turns extents into glyph records with blank bitmaps, then fills the bitmaps in as replies
 * arrive. TakeExtents must succeed first, and only once, because it appends to the encoding and to
 * missing_, which the other methods index by cell. After that MissingRanges picks what to request,
 * and TakeBitmaps needs the same ranges with the reply, since bitmaps are matched to cells purely
 * by position. missingCount_ follows missing_ down to zero.
 */
#include "xserver/fonts/protocol/server_glyphs.h"

#include <algorithm>
#include <numeric>

#include "xserver/fonts/record/bitmap_font.h"

namespace xserver {
namespace {

constexpr unsigned kNeighbourhood = 16;  // columns that are fetched together

}  // namespace

bool ServerGlyphs::TakeExtents(std::span<const CharMetrics> extents, int serverVersion) {
  FontInfo& info = font_.info;
  BitmapFontPrivate& bitmap = font_.bitmap;
  if (extents.size() != info.CellCount() || !std::ranges::all_of(extents, &CharMetrics::HasValidBox)) return false;

  // Version 2 reports the ink, and pads the bitmaps of a terminal font on request.
  const int16_t width = info.maxBounds.width;
  // A box as wide as the widest advance and as tall as the font. It replaces the box of each glyph
  // when the bitmaps come padded.
  const CharMetrics cell{0, width, width, info.fontAscent, info.fontDescent};
  wholeCells_ = serverVersion > 1 && FontCouldBeTerminal(info) && cell.HasValidBox();

  info.inkMetrics = wholeCells_;

  bitmap.glyphs.reserve(extents.size());  // so that the glyphs stay where they are
  for (const CharMetrics& extent : extents) {
    bitmap.encoding.push_back(nullptr);
    missing_.push_back(false);
    // An all-zero extent means that the cell has no glyph: its encoding stays null and nothing is
    // fetched for it.
    if (extent.AllZero()) continue;
    GlyphRec& glyph = bitmap.glyphs.emplace_back(GlyphRec{wholeCells_ ? cell : extent});
    glyph.metrics.attributes = extent.attributes;
    // Kept in step with the glyphs, as FontRec::InkMetrics finds the ink by the index of the
    // glyph.
    if (wholeCells_) bitmap.inkMetrics.push_back(extent);
    bitmap.encoding.back() = &glyph;
    // A glyph whose box holds no pixels has no bytes to wait for.
    missing_.back() = GlyphBitmapBytes(glyph.metrics, font_.format.glyphPad) > 0;
  }
  missingCount_ = static_cast<size_t>(std::ranges::count(missing_, true));
  if (!AllocateGlyphBitmaps(bitmap, font_.format.glyphPad)) return false;

  // Drawing relies on the bounds, so they are taken from the glyphs and not from the server.
  const DrawDirection direction = info.drawDirection;
  ComputeBitmapFontBounds(font_);
  ComputeFontAccelerators(info);
  // ComputeBitmapFontBounds has replaced the server's direction with one derived from the widths,
  // so it is put back.
  info.drawDirection = direction;
  font_.singleRow = info.firstRow == info.lastRow;
  FindDefaultGlyph(font_);
  return true;
}

uint32_t ServerGlyphs::BitmapFormat() const {
  return FormatRequest{}.format | (wholeCells_ || font_.info.terminalFont ? bitmap_format::kImageRectMax : 0);
}

std::vector<size_t> ServerGlyphs::CellsOf(std::span<const CharRange> ranges) const {
  std::vector<size_t> cells(ranges.empty() ? missing_.size() : 0);
  std::iota(cells.begin(), cells.end(), 0);
  for (const CharRange& range : ranges) {
    // The counter is wider than a 16-bit code, so the loop also ends for a range that reaches
    // 0xFFFF.
    for (unsigned code = range.first; code <= range.last; ++code) {
      if (const auto cell = font_.info.CellIndex(code / kCharsPerRow, code % kCharsPerRow)) cells.push_back(*cell);
    }
  }
  return cells;
}

bool ServerGlyphs::TakeBitmaps(const fs::BitmapsReply& reply, std::span<const CharRange> ranges) {
  const std::vector<size_t> cells = CellsOf(ranges);
  const size_t count = reply.glyphs.size();
  // Fewer bitmaps than cells will do only when the reply says that more follow; the other cells
  // then stay missing.
  if (count > cells.size() || (count < cells.size() && !reply.moreFollow)) return false;

  const size_t missingBefore = missingCount_;
  for (size_t i = 0; i < count; ++i) {
    if (!missing_[cells[i]]) continue;
    const auto bits = WritableGlyphBits(font_.bitmap, *font_.bitmap.encoding[cells[i]], font_.format.glyphPad);
    const base::ByteSpan sent = reply.glyphs[i];
    // An empty bitmap counts as blank and leaves the zeroed pool as it is, and a longer one is cut
    // to the box. When a short one ends the call, the glyphs copied before it stay taken.
    if (!sent.empty() && sent.size() < bits.size()) return false;
    if (!sent.empty()) std::ranges::copy(sent.first(bits.size()), bits.begin());
    missing_[cells[i]] = false;
    --missingCount_;
  }
  // A part that brings nothing would only be asked for again and again.
  return count == cells.size() || missingCount_ < missingBefore;
}

std::vector<CharRange> ServerGlyphs::MissingRanges(std::span<const uint8_t> text, FontEncoding encoding) const {
  const FontInfo& info = font_.info;
  const size_t step = BytesPerChar(encoding);
  std::vector<CharRange> ranges;
  for (size_t i = 0; i + step <= text.size() && ranges.size() < fs::kMaxRangesPerRequest; i += step) {
    unsigned row = step == 1 ? 0 : text[i];
    unsigned column = text[i + step - 1];
    if (!font_.GlyphAt(row, column)) {
      row = info.defaultChar / kCharsPerRow;
      column = info.defaultChar % kCharsPerRow;
    }
    const auto cell = info.CellIndex(row, column);
    if (!cell || !missing_[*cell]) continue;

    const unsigned start = column - column % kNeighbourhood;
    // The search below needs no upper bound, because the cell of the character itself is missing
    // and lies in this group. For 'A' (65) the group is 64 to 79, cut to the columns of the font.
    unsigned first = std::max<unsigned>(start, info.firstCol);
    while (!missing_[*info.CellIndex(row, first)]) ++first;
    const unsigned last = std::min<unsigned>(start + kNeighbourhood - 1, info.lastCol);
    const CharRange range{static_cast<uint16_t>(row * kCharsPerRow + first),
                          static_cast<uint16_t>(row * kCharsPerRow + last)};
    // Several characters of one group lead to the same range, which is asked for once.
    if (std::ranges::find(ranges, range) == ranges.end()) ranges.push_back(range);
  }
  return ranges;
}

std::vector<CharRange> ServerGlyphs::MissingRanges(std::span<const CharRange> asked) const {
  const FontInfo& info = font_.info;
  const CharRange whole{static_cast<uint16_t>(info.firstRow * kCharsPerRow + info.firstCol),
                        static_cast<uint16_t>(info.lastRow * kCharsPerRow + info.lastCol)};
  std::vector<CharRange> ranges;
  for (const CharRange& range : asked.empty() ? std::span(&whole, 1) : asked) {
    const unsigned firstRow = range.first / kCharsPerRow;
    const unsigned lastRow = range.last / kCharsPerRow;
    for (unsigned row = firstRow; row <= lastRow && ranges.size() < fs::kMaxRangesPerRequest; ++row) {
      // Within one row, whole groups of neighbours come together.
      unsigned first = row == firstRow ? range.first % kCharsPerRow : 0;
      unsigned last = row == lastRow ? range.last % kCharsPerRow : kCharsPerRow - 1;
      // Columns 5 to 18 of one row grow to 0 to 31. A range over several rows keeps its ends as
      // asked.
      if (firstRow == lastRow) {
        first -= first % kNeighbourhood;
        last += kNeighbourhood - 1 - last % kNeighbourhood;
      }
      first = std::max<unsigned>(first, info.firstCol);
      last = std::min<unsigned>(last, info.lastCol);
      const auto isMissing = [&](unsigned column) {
        const auto cell = info.CellIndex(row, column);
        return cell && missing_[*cell];
      };
      while (first <= last && !isMissing(first)) ++first;
      while (last > first && !isMissing(last)) --last;
      // Reached with nothing left when the font lacks the row or the columns, or when no bitmap in
      // them is missing.
      if (first > last) continue;
      const CharRange missing{static_cast<uint16_t>(row * kCharsPerRow + first),
                              static_cast<uint16_t>(row * kCharsPerRow + last)};
      if (std::ranges::find(ranges, missing) == ranges.end()) ranges.push_back(missing);
    }
  }
  return ranges;
}

}  // namespace xserver
