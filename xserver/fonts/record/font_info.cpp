/*
 * Finds font properties by name and condenses a font's extreme metrics into flags. The flags are
 * computed from the bounds, the maximum overlap and the font's ascent and descent, so all of these
 * must be final first; a later change to one leaves the flags stale.
 */
#include "xserver/fonts/record/font_info.h"

#include <algorithm>

namespace xserver {

const FontProperty* FontInfo::FindProperty(std::string_view name) const {
  const auto found = std::ranges::find(properties, name, &FontProperty::name);
  // Points into `properties`, so adding or removing entries may leave the result dangling.
  return found == properties.end() ? nullptr : &*found;
}

std::optional<std::string_view> FontInfo::StringProperty(std::string_view name) const {
  const FontProperty* property = FindProperty(name);
  if (!property || !property->text) return std::nullopt;
  return *property->text;
}

void ComputeFontAccelerators(FontInfo& info) {
  const CharMetrics& min = info.minBounds;
  const CharMetrics& max = info.maxBounds;
  info.noOverlap = info.maxOverlap <= min.leftBearing;
  info.constantMetrics = min == max;
  info.constantWidth = min.width == max.width;
  info.terminalFont = info.constantMetrics && max.leftBearing == 0 && max.rightBearing == max.width &&
                      max.ascent == info.fontAscent && max.descent == info.fontDescent;
  // The negated minima catch boxes wholly on one side of the baseline: an ascent of -3 puts the
  // top 3 pixels below it, which needs a font descent of at least 3.
  info.inkInside = min.leftBearing >= 0 && info.maxOverlap <= 0 && max.ascent <= info.fontAscent &&
                   max.descent <= info.fontDescent && -min.ascent <= info.fontDescent &&
                   -min.descent <= info.fontAscent;
}

bool FontCouldBeTerminal(const FontInfo& info) {
  const CharMetrics& min = info.minBounds;
  const CharMetrics& max = info.maxBounds;
  const bool fitsCell = min.leftBearing >= 0 && min.width == max.width && max.rightBearing <= max.width &&
                        max.ascent <= info.fontAscent && max.descent <= info.fontDescent;
  const bool hasHeight = max.ascent != 0 || max.descent != 0;
  // Together with `fitsCell` these equalities pin both extremes, so every glyph already fills the
  // cell and padding would change nothing.
  const bool fillsCell = max.leftBearing == 0 && min.rightBearing == min.width && min.ascent == info.fontAscent &&
                         min.descent == info.fontDescent;
  return fitsCell && hasHeight && !fillsCell;
}

}  // namespace xserver
