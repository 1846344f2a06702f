/*
 * Decodes downloaded sixel text into rows of dots and keeps them per rendition. Load cuts the text
 * into glyphs and has ReadGlyph decode each one; Find looks them up. Loading and clearing both
 * raise the generation, by which a user of the glyphs can notice a change.
 */
#include "terminal/engine/state/soft_font.h"

#include <algorithm>

#include "base/text.h"

namespace terminal {
namespace {

constexpr int kSixelHeight = 6;
constexpr int kTextMargin = 1;

SoftGlyph ReadGlyph(const SoftFontLoad& load, std::string_view sixels) {
  const int margin = load.fullCell ? 0 : kTextMargin;
  // Text gets a blank column on both sides: width 8 makes a cell of 10, with dots from column 1.
  SoftGlyph glyph{std::min(load.width + 2 * margin, SoftGlyph::kMaximumWidth),
                  std::min(load.height, SoftGlyph::kMaximumHeight)};
  int top = 0;
  int column = margin;
  for (const char sixel : sixels) {
    if (sixel == '/') {
      top += kSixelHeight;
      column = margin;
    } else if (sixel >= '?' && sixel <= '~' && column < glyph.width) {
      for (int dot = 0; dot < kSixelHeight && top + dot < glyph.height; ++dot) {
        // Each sixel is a column of six dots with the lowest bit on top: 'A' - '?' is 2, which
        // sets only the second row of the band.
        glyph.rows[top + dot] |= static_cast<uint16_t>(((sixel - '?') >> dot & 1) << column);
      }
      ++column;
    }
  }
  return glyph;
}

}  // namespace

void SoftFont::Load(const SoftFontLoad& load, std::string_view sixels) {
  // Only one set is held at a time, so another name drops both renditions. This must come before
  // name_ is assigned, as clearing empties it.
  if (load.erase == SoftFontLoad::Erase::AllRenditions || load.name != name_) ClearSoftFonts();
  Glyphs& glyphs = renditions_[load.forWideScreen];
  if (load.erase == SoftFontLoad::Erase::ThisRendition) glyphs = {};
  name_ = load.name;
  ++generation_;

  int index = load.firstGlyph;
  for (const std::string_view glyph : base::Split(base::TrimRight(sixels, ";"), ';')) {
    // Glyphs past the last position are dropped.
    if (index < kGlyphCount) glyphs[index++] = ReadGlyph(load, glyph);
  }
}

void SoftFont::ClearSoftFonts() {
  name_.clear();
  renditions_ = {};
  ++generation_;
}

// The index must be from 0 to kGlyphCount - 1. The pointer leads into the stored set, so it must
// not be kept across a Load or a clear.
const SoftGlyph* SoftFont::Find(int index, bool wideScreen) const {
  for (const bool rendition : {wideScreen, !wideScreen}) {
    if (const auto& glyph = renditions_[rendition][index]) return &*glyph;
  }
  return nullptr;
}

}  // namespace terminal
