/*
 * Folds a rendition's flags and colours into the attribute word of a cell, and takes such a word
 * apart again to restyle it. Outside the ANSI model the word is just the flags. Within it, bold
 * and blink become bright colours and reverse exchanges the pair. Zero colour bits without
 * kReverse mean that the cell has no colours of its own.
 */
#include "terminal/engine/state/rendition.h"

#include <utility>

namespace terminal {

using namespace attribute;

CellAttributes SetColorAttribute(CellAttributes word, int foreground, bool keepForegroundBright, int background,
                                 bool keepBackgroundBright) {
  const ColorPair before = ColorsOf(word);
  if (keepForegroundBright) foreground = (foreground & ~kBrightColor) | (before.foreground & kBrightColor);
  if (keepBackgroundBright) background = (background & ~kBrightColor) | (before.background & kBrightColor);
  return static_cast<CellAttributes>((word & ~kColors) | foreground << kForegroundShift |
                                     background << kBackgroundShift);
}

void ColorModel::Reset(uint8_t screenColor) {
  // The foreground is white unless the screen is white too; then it is black, so that text stays
  // visible.
  normal = screen = {screenColor == kAnsiWhite ? kAnsiBlack : kAnsiWhite, screenColor};
  reverse = {normal.background, normal.foreground};
}

CellAttributes ColorModel::WordOf(const Rendition& rendition) const {
  if (!ansi) return rendition.flags;

  ColorPair shown = rendition.colors;
  if (rendition.Has(kReverse)) shown = shown == normal ? reverse : ColorPair{shown.background, shown.foreground};
  CellAttributes word = rendition.flags & ~kColors;
  // Leaving the colour bits at zero marks the cell as having the screen's colours.
  if (shown == screen && !rendition.Has(kReverse | kBold | kBlink | kInvisible)) return word;

  // The bright bits go in first, and the next call keeps them for colours below 8: foreground 1
  // becomes 9 with bold and stays 1 without. Colours from 8 up bring their own bright bit.
  word = SetColorAttribute(word, rendition.Has(kBold) ? kBrightColor : 0, false,
                           rendition.Has(kBlink) ? kBrightColor : 0, false);
  word = SetColorAttribute(word, shown.foreground, shown.foreground < kBrightColor, shown.background,
                           shown.background < kBrightColor);
  if (rendition.Has(kInvisible))
    word = SetColorAttribute(word, ColorsOf(word).background, false, ColorsOf(word).background, false);
  // Black on black has zero colour bits and would read as no colours, so kReverse is set to tell
  // it apart.
  return HasDefaultColors(word) ? word | kReverse : word;  // black on black is meant
}

CellAttributes ColorModel::EraseWordOf(const Rendition& rendition) const {
  if (!ansi || rendition.colors.background == screen.background) return 0;
  return WordOf({0, rendition.colors});
}

CellAttributes ColorModel::FlagsOf(CellAttributes word) const { return word & (ansi ? kVideo : kVideo | kInvisible); }

CellAttributes ColorModel::Restyle(CellAttributes word, CellAttributes flags) const {
  Rendition rendition{flags, screen};
  if (ansi && !HasDefaultColors(word)) {
    rendition.colors = ColorsOf(word);
    // Undoes WordOf in the opposite order: it exchanged the colours before brightening them, so
    // the bright bits must go before the colours are exchanged back.
    if (word & kBold) rendition.colors.foreground &= ~kBrightColor;
    if (word & kBlink) rendition.colors.background &= ~kBrightColor;
    if (word & kReverse) std::swap(rendition.colors.foreground, rendition.colors.background);
  }
  return WordOf(rendition) | (word & (kClass | kProtected));
}

}  // namespace terminal
