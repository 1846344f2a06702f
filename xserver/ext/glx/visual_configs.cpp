/*
 * Turns the X visuals of a screen into GLX configs in two passes. The first derives a pixel format
 * request for each visual, has the caller's chooser find a format and keeps the visuals that got
 * one. The second writes the properties, which depend on a config's place among those kept and so
 * must wait until their number is known. Nothing is shared between calls; the chooser is the one
 * link to the device.
 */
#include "xserver/ext/glx/visual_configs.h"

#include <algorithm>

namespace xserver::glx {
namespace {

constexpr int kPaletteDepth = 8;
constexpr uint8_t kDeepColorBits = 24;
constexpr uint8_t kPaletteColorBits = 8;
constexpr uint8_t kRgbaAlphaBits = 8;
constexpr uint32_t kStereoWeight = 2;  // the bit's weight in the format's flags, as clients have always been told

// The (attribute, value) pairs of the visual-info and visual-rating extensions: no caveat, no transparency.
enum ExtensionAttribute : uint32_t {
  kVisualCaveat = 32,
  kTransparentType = 35,
  kTransparentIndexValue = 36,
  kTransparentRedValue = 37,
  kTransparentGreenValue = 38,
  kTransparentBlueValue = 39,
  kTransparentAlphaValue = 40,
};
// Serves both as the visual caveat and as the transparent type, which is why it follows two
// attributes in the property list.
constexpr uint32_t kNone = 0x8000;

}  // namespace

std::optional<PixelFormatRequest> RequestFor(uint8_t visualClass, int rootDepth, bool screenWindowMode,
                                             bool classMadeBefore) {
  PixelFormatRequest request;
  // Depth is tested before class: on a deep screen the class has no say, while on a palette screen
  // the classes not named here get no request.
  if (rootDepth > kPaletteDepth) {
    request.colorBits = kDeepColorBits;
  } else if (visualClass == kStaticColorClass || visualClass == kPseudoColorClass) {
    request.colorIndex = true;
    request.colorBits = kPaletteColorBits;
  } else if (visualClass == kTrueColorClass) {
    request.colorBits = kPaletteColorBits;
  } else {
    return std::nullopt;
  }
  request.alphaBits = request.colorIndex ? 0 : kRgbaAlphaBits;
  // The accumulation buffer has as many bits as colour and alpha together: 8 + 8 = 16 on a palette
  // screen, 24 + 8 = 32 on a deep one.
  request.accumBits = request.colorIndex ? 0 : static_cast<uint8_t>(request.colorBits + kRgbaAlphaBits);
  request.genericFormat = screenWindowMode;
  request.doubleBuffer = screenWindowMode || classMadeBefore;
  return request;
}

std::array<uint32_t, kConfigProperties> ConfigProperties(uint32_t visualId, uint8_t visualClass,
                                                         const PixelFormatInfo& format, size_t index, size_t count) {
  const bool rgba = format.rgba;
  const auto rgbaOnly = [&](uint8_t bits) -> uint32_t { return rgba ? bits : 0; };
  // Of 6 configs, 5 / 2 = 2, so indices 3 to 5 may report double buffering; of 3, only index 2; a
  // lone config never does. The count must be at least 1, or the unsigned subtraction wraps.
  const bool reportsDoubleBuffer = index > (count - 1) / 2 && format.doubleBuffer;
  // The order is fixed, and ConfigProperty indexes into it: 18 plain values, then 7 pairs of
  // attribute and value, 32 in all.
  return {visualId,
          visualClass,
          rgba,
          rgbaOnly(format.redBits),
          rgbaOnly(format.greenBits),
          rgbaOnly(format.blueBits),
          rgbaOnly(format.alphaBits),
          rgbaOnly(format.accumRedBits),
          rgbaOnly(format.accumGreenBits),
          rgbaOnly(format.accumBlueBits),
          rgbaOnly(format.accumAlphaBits),
          reportsDoubleBuffer,
          format.stereo ? kStereoWeight : 0,
          uint32_t{format.colorBits} + rgbaOnly(format.alphaBits),
          format.depthBits,
          format.stencilBits,
          format.auxBuffers,
          0,  // the main plane
          kVisualCaveat,
          kNone,
          kTransparentType,
          kNone,
          kTransparentRedValue,
          0,
          kTransparentGreenValue,
          0,
          kTransparentBlueValue,
          0,
          kTransparentAlphaValue,
          0,
          kTransparentIndexValue,
          0};
}

std::vector<VisualConfig> BuildVisualConfigs(std::span<const ConfigVisual> visuals, int rootDepth,
                                             bool screenWindowMode, const ChooseFormat& choose) {
  struct Made {
    ConfigVisual visual;
    ChosenFormat format;
    PixelFormatRequest request;
  };
  std::vector<Made> made;
  for (const ConfigVisual& visual : visuals) {
    // Deep screens turn each class into TrueColor before the search below, so there only the first
    // visual kept counts as the first of its class.
    const uint8_t visualClass = rootDepth > kPaletteDepth ? uint8_t{kTrueColorClass} : visual.visualClass;
    // Only visuals that got a format are searched. If the first of a class fails, the next one
    // still asks for a single buffer.
    const bool classMadeBefore =
        std::ranges::any_of(made, [&](const Made& earlier) { return earlier.visual.visualClass == visualClass; });
    const std::optional<PixelFormatRequest> request =
        RequestFor(visual.visualClass, rootDepth, screenWindowMode, classMadeBefore);
    if (!request) continue;
    const std::optional<ChosenFormat> format = choose(*request);
    if (!format || format->index <= 0) continue;
    made.push_back({{visual.id, visualClass}, *format, *request});
  }
  std::vector<VisualConfig> configs;
  for (size_t i = 0; i < made.size(); ++i) {
    const Made& config = made[i];
    configs.push_back(
        {ConfigProperties(config.visual.id, config.visual.visualClass, config.format.info, i, made.size()),
         config.format.index, config.request});
  }
  return configs;
}

}  // namespace xserver::glx
