/*
 * Converts colours between RGB and a hue, luminance and saturation form in integer arithmetic, and
 * reduces the latter to the few colours of a VGA display. On this hue circle blue lies at 0, red
 * at 120 and green at 240. Both conversions from HLS take a low and a high level from BoundsOf and
 * read each component off one shared curve in ComponentLevel, shifted by that component's offset.
 */
#include "terminal/settings/dialogs/color_model/color_model.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace terminal {
namespace {

constexpr int kFullCircle = 360;
constexpr int kSextant = 60;
constexpr int kHalf = 50;
// Where each component sits on the hue circle, from the hue itself.
constexpr int kGreenOffset = 240;
constexpr int kBlueOffset = 120;

struct Bounds {
  int low;   // m1
  int high;  // m2
};

// The two levels average to the luminance. Luminance 25 with saturation 50 gives high 37 and low
// 13; luminance 50 with saturation 100 gives 100 and 0.
Bounds BoundsOf(int luminance, int saturation) {
  const int high = luminance <= kHalf ? luminance * (saturation + kLargestLevel) / kLargestLevel
                                      : luminance + saturation - luminance * saturation / kLargestLevel;
  return {2 * luminance - high, high};
}

// The component's level (0-100) at an angle of the hue circle.
int ComponentLevel(Bounds bounds, int angle) {
  // The remainder of a negative angle is negative in C++, hence the correction below. The curve
  // then rises up to 60, stays high to 180, falls to 240 and stays low: between 0 and 100, angles
  // 30 and 210 both give 50.
  angle %= kFullCircle;
  if (angle < 0) angle += kFullCircle;
  if (angle < kSextant) return bounds.low + (bounds.high - bounds.low) * angle / kSextant;
  if (angle < 3 * kSextant) return bounds.high;
  if (angle < 4 * kSextant) return bounds.low + (bounds.high - bounds.low) * (4 * kSextant - angle) / kSextant;
  return bounds.low;
}

std::uint8_t ToComponent(int level) {
  return static_cast<std::uint8_t>(std::clamp(ScaleRounded(level, kLargestComponent, kLargestLevel), 0, 255));
}

}  // namespace

// Computes a * b / c with halves rounded away from zero, so 5 / 2 gives 3 and -5 / 2 gives -3. The
// product is 64 bits wide to avoid overflow. A zero divisor gives -1, which can also be a genuine
// result.
int ScaleRounded(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long divisor = std::llabs(c);
  const long long quotient = (std::llabs(product) + divisor / 2) / divisor;
  return static_cast<int>((product < 0) != (c < 0) ? -quotient : quotient);
}

RgbColor HlsToRgb(const HlsColor& color) {
  const int luminance = std::min(color.luminance, kLargestLevel);
  const int saturation = std::min(color.saturation, kLargestLevel);
  if (saturation == 0) {
    // This division drops the fraction, whereas ToComponent rounds.
    const auto grey = static_cast<std::uint8_t>(std::clamp(luminance * kLargestComponent / kLargestLevel, 0, 255));
    return {grey, grey, grey};
  }
  const Bounds bounds = BoundsOf(luminance, saturation);
  return {ToComponent(ComponentLevel(bounds, color.hue)), ToComponent(ComponentLevel(bounds, color.hue + kGreenOffset)),
          ToComponent(ComponentLevel(bounds, color.hue + kBlueOffset))};
}

HlsColor RgbToHls(const RgbColor& color) {
  const int red = ScaleRounded(color.red, kLargestLevel, kLargestComponent);
  const int green = ScaleRounded(color.green, kLargestLevel, kLargestComponent);
  const int blue = ScaleRounded(color.blue, kLargestLevel, kLargestComponent);
  const int most = std::max({red, green, blue});
  const int least = std::min({red, green, blue});
  const int luminance = (most + least) / 2;
  // Greys leave here, which also keeps the divisions by range below from dividing by zero.
  if (most == least) return {0, luminance, 0};
  const int range = most - least;
  // Only the blue case can turn negative: levels 0, 50 and 100 give -30, which becomes 330.
  int hue = red == most     ? (green - blue) * kSextant / range + kBlueOffset
            : green == most ? (blue - red) * kSextant / range + kGreenOffset
                            : (red - green) * kSextant / range;
  if (hue < 0) hue += kFullCircle;
  const int saturation = luminance > kHalf ? range * kLargestLevel / (2 * kLargestLevel - most - least)
                                           : range * kLargestLevel / (most + least);
  return {hue, luminance, saturation};
}

RgbColor HlsToVgaColor(const HlsColor& color) {
  constexpr int kGreyish = 20;
  constexpr int kVivid = 60;
  constexpr std::uint8_t kLevels[] = {0, 128, 255};
  if (color.saturation <= kGreyish) {
    const std::uint8_t grey = color.luminance < 20 ? 0 : color.luminance < 40 ? 128 : color.luminance < 80 ? 192 : 255;
    return {grey, grey, grey};
  }
  // Goes to a multiple of 60, where each component is exactly low or high: 28 becomes 0, and 29 to
  // 88 become 60. A result of 360 wraps in ComponentLevel.
  const int hue = (color.hue + kSextant / 2 + 1) / kSextant * kSextant;
  const bool vivid = color.saturation >= kVivid;
  const int saturation = vivid ? kLargestLevel : std::min(color.saturation, kLargestLevel);
  int luminance = std::min(color.luminance, kLargestLevel);
  // Without this, luminance 45 would peak at level 90 and come out as 128 instead of 255.
  if (vivid && luminance >= 45 && luminance <= kHalf) luminance = kHalf;
  const Bounds bounds = BoundsOf(luminance, saturation);
  // Levels below 50 become 0, those from 50 to 99 become 1, and 100 becomes 2. A vivid colour of
  // luminance 75 has levels 100 and 50, so the replacement below turns it white.
  int levels[] = {ComponentLevel(bounds, hue) / kHalf, ComponentLevel(bounds, hue + kGreenOffset) / kHalf,
                  ComponentLevel(bounds, hue + kBlueOffset) / kHalf};
  // A half level beside a full one would show a colour the display does not have.
  if (std::ranges::count(levels, 1) > 0 && std::ranges::count(levels, 2) > 0) std::ranges::replace(levels, 1, 2);
  return {kLevels[std::clamp(levels[0], 0, 2)], kLevels[std::clamp(levels[1], 0, 2)],
          kLevels[std::clamp(levels[2], 0, 2)]};
}

}  // namespace terminal
