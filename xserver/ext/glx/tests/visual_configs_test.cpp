#include "xserver/ext/glx/visual_configs.h"

#include <gtest/gtest.h>

namespace xserver::glx {
namespace {

constexpr uint8_t kStaticGray = 0;
constexpr uint8_t kGrayScale = 1;

// A device that offers what it is asked for: colour-index formats of 8 bits, and RGBA formats of the
// colour bits asked for, double-buffered when asked; each request is kept.
struct FakeDevice {
  std::vector<PixelFormatRequest> requests;

  ChooseFormat Chooser() {
    return [this](const PixelFormatRequest& request) -> std::optional<ChosenFormat> {
      requests.push_back(request);
      PixelFormatInfo info{.rgba = !request.colorIndex,
                           .doubleBuffer = request.doubleBuffer,
                           .colorBits = request.colorBits,
                           .depthBits = 16,
                           .stencilBits = 4};
      if (info.rgba) {
        const uint8_t third = request.colorBits / 3;
        info.redBits = info.greenBits = info.blueBits = third;
        info.alphaBits = 8;
        info.accumRedBits = info.accumGreenBits = info.accumBlueBits = info.accumAlphaBits = 16;
      }
      return ChosenFormat{static_cast<int>(requests.size()), info};
    };
  }
};

std::vector<uint32_t> Column(const std::vector<VisualConfig>& configs, size_t property) {
  std::vector<uint32_t> values;
  for (const VisualConfig& config : configs) values.push_back(config.properties[property]);
  return values;
}

// A palette display: its grey visuals get no config, its StaticColor and PseudoColor visuals draw by
// colour index, its TrueColor ones in RGBA of 8 bits; each class's first asks for one buffer.
TEST(VisualConfigs, APaletteScreenOffersColourIndexConfigs) {
  const ConfigVisual visuals[] = {{0x20, kStaticGray},       {0x21, kGrayScale},      {0x22, kStaticColorClass},
                                  {0x23, kPseudoColorClass}, {0x24, kTrueColorClass}, {0x25, kStaticColorClass},
                                  {0x26, kPseudoColorClass}, {0x27, kTrueColorClass}};
  FakeDevice device;
  const std::vector<VisualConfig> configs = BuildVisualConfigs(visuals, 8, false, device.Chooser());
  ASSERT_EQ(configs.size(), 6u);
  EXPECT_EQ(Column(configs, kVisualIdProperty), (std::vector<uint32_t>{0x22, 0x23, 0x24, 0x25, 0x26, 0x27}));
  EXPECT_EQ(Column(configs, kClassProperty), (std::vector<uint32_t>{2, 3, 4, 2, 3, 4}));
  EXPECT_EQ(Column(configs, kRgbaProperty), (std::vector<uint32_t>{0, 0, 1, 0, 0, 1}));
  // Colour, alpha and accumulation sizes belong to RGBA; a colour index's buffer is its colour bits.
  EXPECT_EQ(Column(configs, 3), (std::vector<uint32_t>{0, 0, 2, 0, 0, 2}));
  EXPECT_EQ(Column(configs, 7), (std::vector<uint32_t>{0, 0, 16, 0, 0, 16}));
  EXPECT_EQ(Column(configs, kBufferSizeProperty), (std::vector<uint32_t>{8, 8, 16, 8, 8, 16}));
  // The first half reports one buffer, whatever the format.
  EXPECT_EQ(Column(configs, kDoubleBufferProperty), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));

  ASSERT_EQ(device.requests.size(), 6u);
  for (size_t i = 0; i < device.requests.size(); ++i) {
    const PixelFormatRequest& asked = device.requests[i];
    const bool index = i % 3 != 2;
    SCOPED_TRACE(i);
    EXPECT_EQ(asked.colorIndex, index);
    EXPECT_EQ(asked.colorBits, 8);
    EXPECT_EQ(std::tuple(asked.alphaBits, asked.accumBits), index ? std::tuple(0, 0) : std::tuple(8, 16));
    EXPECT_EQ(asked.doubleBuffer, i >= 3);
    EXPECT_TRUE(asked.drawToWindow);
    EXPECT_FALSE(asked.genericFormat);
    EXPECT_EQ(std::tuple(asked.depthBits, asked.stencilBits), std::tuple(32, 4));
    EXPECT_EQ(configs[i].pixelFormat, static_cast<int>(i + 1));
    EXPECT_EQ(configs[i].request.colorIndex, index);
  }
}

// Deeper than 8 bits, every visual is offered as TrueColor in RGBA of 24 bits; in screen-window mode
// every format is a double-buffered generic one.
TEST(VisualConfigs, ADeepScreenOffersRgbaConfigsOfEveryVisual) {
  const ConfigVisual visuals[] = {{0x30, kPseudoColorClass}, {0x31, kTrueColorClass}, {0x32, kStaticGray}};
  FakeDevice device;
  const std::vector<VisualConfig> configs = BuildVisualConfigs(visuals, 24, true, device.Chooser());
  ASSERT_EQ(configs.size(), 3u);
  EXPECT_EQ(Column(configs, kClassProperty), (std::vector<uint32_t>{4, 4, 4}));
  EXPECT_EQ(Column(configs, kRgbaProperty), (std::vector<uint32_t>{1, 1, 1}));
  EXPECT_EQ(Column(configs, kDoubleBufferProperty), (std::vector<uint32_t>{0, 0, 1}));
  for (const PixelFormatRequest& asked : device.requests) {
    EXPECT_EQ(std::tuple(asked.colorIndex, asked.colorBits, asked.accumBits), std::tuple(false, 24, 32));
    EXPECT_TRUE(asked.doubleBuffer && asked.genericFormat);
  }
}

// A visual without a format is left out, and a lone config reports one buffer; stereo has its weight.
TEST(VisualConfigs, OnlyVisualsWithAFormatGetAConfig) {
  const ConfigVisual visuals[] = {{0x40, kPseudoColorClass}, {0x41, kTrueColorClass}};
  const ChooseFormat rgbaOnly = [](const PixelFormatRequest& request) -> std::optional<ChosenFormat> {
    if (request.colorIndex) return std::nullopt;
    return ChosenFormat{7, {.doubleBuffer = true, .stereo = true, .colorBits = 8}};
  };
  const std::vector<VisualConfig> configs = BuildVisualConfigs(visuals, 8, false, rgbaOnly);
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].properties[kVisualIdProperty], 0x41u);
  EXPECT_EQ(configs[0].properties[kDoubleBufferProperty], 0u);
  EXPECT_EQ(configs[0].properties[kStereoProperty], 2u);
  EXPECT_EQ(configs[0].pixelFormat, 7);
  EXPECT_EQ(configs[0].properties[18], 32u);  // the caveat pair follows the fixed properties
  EXPECT_EQ(configs[0].properties[19], 0x8000u);
}

}  // namespace
}  // namespace xserver::glx
