// Transforms the bitmap of one glyph: enlarging by sampling, shrinking with a box filter and error diffusion.
#pragma once

#include <cstdint>
#include <span>

#include "xserver/fonts/names/xlfd.h"
#include "xserver/fonts/record/font.h"
#include "xserver/fonts/scaler/scale_source.h"

namespace xserver {

// Draws `source` into `bits`, the zeroed bitmap of `box`. `inverse` maps the box's points back to the source.
void ScaleBitmap(const GlyphFormat& format, const GlyphRec& source, const CharMetrics& box, std::span<uint8_t> bits,
                 const SizeMatrix& inverse, const ScaleFactors& factors);

}  // namespace xserver
