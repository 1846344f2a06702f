/*
 * The constructor walks the line once, finding a glyph for each character, moving a pen by its
 * width and widening the limits that InkBox reports. Place adds the character's bytes to the
 * current run or opens a new one. Bytes and advances grow in step, so a run's start indexes both.
 */
#include "xserver/gdi/text/text_layout.h"

#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

constexpr size_t kLongestRun = 1024;

// A Windows font has no overhangs, so in one made from such a font each glyph starts at its own left edge.
bool GlyphsStartAtTheirInk(const FontInfo& info) {
  return info.minBounds.leftBearing < 0 || (info.constantWidth && info.maxBounds.width < info.maxBounds.rightBearing);
}

const GlyphRec* ExistingGlyph(const FontRec& font, unsigned code) {
  const GlyphRec* const glyph = font.GlyphAt(code / kCharsPerRow, code % kCharsPerRow);
  return glyph && (glyph->bits || !glyph->metrics.AllZero()) ? glyph : nullptr;
}

}  // namespace

TextLayout::TextLayout(const TextLine& line)
    : font_(line.font), evenlySpaced_(font_.singleRow && font_.info.terminalFont && !font_.nativeWinFont) {
  const bool fromInk = GlyphsStartAtTheirInk(font_.info);
  bytes_.reserve(line.bytes.size());
  advances_.reserve(line.bytes.size());
  for (size_t i = 0; i < line.Length(); ++i) {
    unsigned code = line.wide ? line.bytes[2 * i] * kCharsPerRow + line.bytes[2 * i + 1] : line.bytes[i];
    const GlyphRec* glyph = ExistingGlyph(font_, code);
    // The code changes along with the glyph, so that Place writes the bytes of the default
    // character.
    if (!glyph) glyph = ExistingGlyph(font_, code = font_.info.defaultChar);
    if (!glyph) continue;

    const CharMetrics& metrics = glyph->metrics;
    // An empty glyph is not placed but still moves the pen. With the pen at 20, a left bearing of
    // -2 puts the character at 18.
    if (!fromInk || metrics.BoxWidth() > 0) Place(code, width_ + (fromInk ? metrics.leftBearing : 0));
    left_ = std::min(left_, width_ + metrics.leftBearing);
    right_ = std::max(right_, width_ + std::max(metrics.rightBearing, metrics.width));
    width_ += metrics.width;
  }
}

void TextLayout::Place(unsigned code, int x) {
  const bool jis = font_.IsJis();
  const unsigned row = jis ? 0 : code / kCharsPerRow;
  // A step back needs a new run: in one row, positions 0, 8, 16, 12 give the advances 8, 8, 0 and
  // a second run at 12.
  if (runs_.empty() || runs_.back().row != row || runs_.back().length >= kLongestRun || x < lastX_) {
    runs_.push_back({row, x, bytes_.size(), 0});
  } else {
    // In JIS text this is the trailing byte's advance; the leading byte keeps 0.
    advances_.back() = x - lastX_;
  }
  lastX_ = x;

  if (jis) {
    code = gdiHooks.JisToSjis(code);
    bytes_.push_back(static_cast<char>(code / kCharsPerRow));
  }
  bytes_.push_back(static_cast<char>(code % kCharsPerRow));
  advances_.resize(bytes_.size());
  runs_.back().length = bytes_.size() - runs_.back().start;
}

BoxRec TextLayout::InkBox(Offset origin) const {
  const CharMetrics& largest = font_.info.maxBounds;
  return MakeBox(origin.x + left_, origin.y - largest.ascent, origin.x + right_, origin.y + largest.descent);
}

}  // namespace xserver
