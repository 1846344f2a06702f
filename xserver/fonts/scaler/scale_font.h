// Makes a new bitmap font by transforming every glyph of another.
#pragma once

#include <memory>

#include "xserver/fonts/record/font.h"
#include "xserver/fonts/scaler/scale_source.h"

namespace xserver {

// `original` is the open font of `source`. The average width of the result is written back to `values`. Null when the
// matrix is singular, no character lies in the ranges, or the result outgrows the metrics or the memory allowed.
std::unique_ptr<FontRec> ScaleFont(const FontRec& original, const ScaleSource& source, FontScalableRec& values,
                                   RangeList rangeList);

}  // namespace xserver
