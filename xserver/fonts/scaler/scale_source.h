// Chooses the ready-made bitmap font from which a requested size is best scaled.
#pragma once

#include <optional>
#include <span>

#include "xserver/fonts/directory/font_directory.h"

namespace xserver {

inline constexpr double kNearlyZero = 1e-20;
inline constexpr int kRawPixelSize = 1000;  // the size to which scalable widths and RAW_ properties refer

struct ScaleFactors {
  double dx = 0;  // from the source to the request
  double dy = 0;
  double sdx = 0;  // from the source to kRawPixelSize
  double sdy = 0;
  double rescale = 1;  // how much a requested average width stretches the font
};

ScaleFactors ComputeScaleFactors(const FontScalableRec& source, const FontScalableRec& request);

struct ScaleSource {
  const FontDirectory* directory = nullptr;
  const FontEntry* bitmap = nullptr;
  ScaleFactors factors;
  int averageWidth = 0;  // of the bitmap, in tenths of a pixel
};

// Looks at the instances of `entry` itself in its own directory `home`, and in each of the other `directories` at
// those of the first family that its zero form names there. When the request names an average width, its horizontal
// size is adjusted to give that width.
std::optional<ScaleSource> FindBestToScale(std::span<const FontDirectory* const> directories, const FontDirectory* home,
                                           const FontEntry& entry, FontScalableRec& request,
                                           const XlfdContext& context);

}  // namespace xserver
