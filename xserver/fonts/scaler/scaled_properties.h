// The properties of a scaled font: those that its name implies, and those of the source that can be scaled.
#pragma once

#include <string_view>
#include <vector>

#include "xserver/fonts/record/font_info.h"
#include "xserver/fonts/scaler/scale_source.h"

namespace xserver {

std::vector<FontProperty> ComputeScaledProperties(const FontInfo& source, std::string_view name,
                                                  const FontScalableRec& values, const ScaleFactors& factors,
                                                  int rawAverageWidth);

}  // namespace xserver
