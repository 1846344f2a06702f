/*
 * Checks the colour model against tables of colours in both notations, plus a few single cases for
 * levels out of range, mixed colours and rounding. Exact equality is asked for where the integer
 * arithmetic loses nothing, and a tolerance where it does.
 */
#include "terminal/settings/dialogs/color_model/color_model.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

struct ColorCase {
  HlsColor hls;
  RgbColor rgb;
};

// Pure colours and greys, worked out by hand from the model's definition.
constexpr ColorCase kBothWays[] = {
    {{120, 50, 100}, {255, 0, 0}},   {{240, 50, 100}, {0, 255, 0}},   {{0, 50, 100}, {0, 0, 255}},
    {{180, 50, 100}, {255, 255, 0}}, {{0, 100, 0}, {255, 255, 255}},  {{0, 0, 0}, {0, 0, 0}},
    {{60, 50, 100}, {255, 0, 255}},  {{300, 50, 100}, {0, 255, 255}},
};

// The text after each check names the colour that failed, since the loop shares one line among all
// the cases.
TEST(ColorModel, PureColoursConvertBothWays) {
  for (const auto& [hls, rgb] : kBothWays) {
    EXPECT_EQ(HlsToRgb(hls), rgb) << hls.hue << "," << hls.luminance << "," << hls.saturation;
    EXPECT_EQ(RgbToHls(rgb), hls) << int{rgb.red} << "," << int{rgb.green} << "," << int{rgb.blue};
  }
}

TEST(ColorModel, NoSaturationIsGreyWhateverTheHueAndLevelsAboveTheTopCountAsTheTop) {
  // Luminance 50 would be 127.5 and comes out as 127, while 128 reads back as 50, so mid-grey
  // cannot stand in the table of both ways.
  for (const int hue : {0, 77, 359}) EXPECT_EQ(HlsToRgb({hue, 50, 0}), (RgbColor{127, 127, 127}));
  EXPECT_EQ(HlsToRgb({200, 150, 250}), (RgbColor{255, 255, 255}));
  // A hue past the circle comes round again.
  EXPECT_EQ(HlsToRgb({480, 50, 100}), HlsToRgb({120, 50, 100}));
  EXPECT_EQ(RgbToHls({128, 128, 128}), (HlsColor{0, 50, 0}));
}

TEST(ColorModel, ConvertingBackKeepsAMixedColourClose) {
  const HlsColor orange = RgbToHls({255, 128, 0});
  const RgbColor back = HlsToRgb(orange);
  EXPECT_EQ(back.red, 255);
  // Hue is held in whole degrees, and one degree here moves green by 255 / 60, about 4 levels, so
  // rounding the hue can shift it by about 2.
  EXPECT_NEAR(back.green, 128, 3);
  EXPECT_EQ(back.blue, 0);
}

constexpr ColorCase kVgaCases[] = {
    {{120, 50, 100}, {255, 0, 0}},     {{0, 30, 10}, {128, 128, 128}},  {{0, 10, 20}, {0, 0, 0}},
    {{0, 60, 5}, {192, 192, 192}},     {{0, 80, 0}, {255, 255, 255}},   {{120, 25, 100}, {128, 0, 0}},
    {{118, 47, 70}, {255, 0, 0}},      {{150, 25, 100}, {128, 128, 0}}, {{120, 50, 40}, {128, 0, 0}},
    {{120, 75, 100}, {255, 255, 255}},  // a half level beside a full one becomes full
};

TEST(ColorModel, EachColourHasItsNearestOfTheSixteen) {
  for (const auto& [hls, rgb] : kVgaCases)
    EXPECT_EQ(HlsToVgaColor(hls), rgb) << hls.hue << "," << hls.luminance << "," << hls.saturation;
}

TEST(ColorModel, ScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaleRounded(1, 1, 2), 1);
  EXPECT_EQ(ScaleRounded(-1, 1, 2), -1);
  // 5 * 360 / 19 is 94.7, which truncation would turn into 94.
  EXPECT_EQ(ScaleRounded(5, 360, 19), 95);
  EXPECT_EQ(ScaleRounded(100, 255, 100), 255);
  EXPECT_EQ(ScaleRounded(3, 4, 0), -1);
}

}  // namespace
}  // namespace terminal
