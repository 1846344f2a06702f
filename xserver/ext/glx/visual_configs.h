// The visual configs of GLX: one for each X visual that OpenGL can draw, with the 32 properties that
// GetVisualConfigs sends, taken from the pixel format chosen for the visual. Screens deeper than 8
// bits offer RGBA configs only; palette screens offer colour-index configs for their StaticColor
// and PseudoColor visuals, and RGBA ones for TrueColor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace xserver::glx {

inline constexpr size_t kConfigProperties = 32;

// The numbers of the X visual classes that the configs keep.
enum ConfigVisualClass : uint8_t { kStaticColorClass = 2, kPseudoColorClass = 3, kTrueColorClass = 4 };

// The properties by their place in a config.
enum ConfigProperty : size_t {
  kVisualIdProperty = 0,
  kClassProperty = 1,
  kRgbaProperty = 2,
  kDoubleBufferProperty = 11,
  kStereoProperty = 12,
  kBufferSizeProperty = 13,
};

// What a visual asks of the pixel formats, as a descriptor to choose one by.
struct PixelFormatRequest {
  bool colorIndex = false;
  bool drawToWindow = true;
  bool doubleBuffer = false;
  bool genericFormat = false;
  uint8_t colorBits = 24;
  uint8_t alphaBits = 8;
  uint8_t accumBits = 32;
  uint8_t depthBits = 32;
  uint8_t stencilBits = 4;
};

// A pixel format as its description tells it.
struct PixelFormatInfo {
  bool rgba = true;
  bool doubleBuffer = false;
  bool stereo = false;
  uint8_t colorBits = 0;
  uint8_t redBits = 0;
  uint8_t greenBits = 0;
  uint8_t blueBits = 0;
  uint8_t alphaBits = 0;
  uint8_t accumRedBits = 0;
  uint8_t accumGreenBits = 0;
  uint8_t accumBlueBits = 0;
  uint8_t accumAlphaBits = 0;
  uint8_t depthBits = 0;
  uint8_t stencilBits = 0;
  uint8_t auxBuffers = 0;
};

struct ChosenFormat {
  int index = 0;  // the device's number of the format, above 0
  PixelFormatInfo info;
};

// Chooses the format closest to the request, described; nullopt when the device offers none.
using ChooseFormat = std::function<std::optional<ChosenFormat>(const PixelFormatRequest&)>;

struct ConfigVisual {
  uint32_t id;
  uint8_t visualClass;
};

struct VisualConfig {
  std::array<uint32_t, kConfigProperties> properties{};
  int pixelFormat = 0;
  PixelFormatRequest request;
};

// What a visual of that class asks for on a screen of that root depth; nullopt for a class that
// has no config there. In screen-window mode every format for windows is double-buffered, since
// single buffering is emulated there; on the desktop the first config of a class is single-buffered.
std::optional<PixelFormatRequest> RequestFor(uint8_t visualClass, int rootDepth, bool screenWindowMode,
                                             bool classMadeBefore);

// The properties of a config from its format: the first half of the configs reports single
// buffering whatever its format, so that clients find both kinds.
std::array<uint32_t, kConfigProperties> ConfigProperties(uint32_t visualId, uint8_t visualClass,
                                                         const PixelFormatInfo& format, size_t index, size_t count);

// The configs of the visuals, in their order; a visual whose format cannot be had is left out.
std::vector<VisualConfig> BuildVisualConfigs(std::span<const ConfigVisual> visuals, int rootDepth,
                                             bool screenWindowMode, const ChooseFormat& choose);

}  // namespace xserver::glx
