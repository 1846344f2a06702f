// The colour chooser's colour model: hue, luminance and saturation beside red, green and blue, and the nearest of the
// 16 colours a VGA display can show. Hue runs in degrees with blue at 0, red at 120 and green at 240; luminance and
// saturation run from 0 to 100. All arithmetic is integral, so that a colour typed in comes back as it was shown.
#pragma once

#include <cstdint>

namespace terminal {

struct HlsColor {
  int hue = 0;
  int luminance = 0;
  int saturation = 0;
  bool operator==(const HlsColor&) const = default;
};

struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const RgbColor&) const = default;
};

inline constexpr int kLargestHue = 359;
inline constexpr int kLargestLevel = 100;  // of luminance and saturation
inline constexpr int kLargestComponent = 255;

// a * b / c rounded to the nearest, halves away from zero; -1 when c is 0.
int ScaleRounded(int a, int b, int c);

RgbColor HlsToRgb(const HlsColor& color);
HlsColor RgbToHls(const RgbColor& color);
// One of black, the two greys, white and the full and half colours.
RgbColor HlsToVgaColor(const HlsColor& color);

}  // namespace terminal
