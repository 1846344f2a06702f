/*
 * Works out the resolutions for font names: those that the current client asks for, or one rounded
 * from the size of the screen. The client is held in a single pointer that a FontWorkFor object
 * sets and later restores, so nested objects must end in the reverse order of their making.
 */
#include "xserver/fonts/element/font_environment.h"

#include <algorithm>
#include <utility>

#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kHighResolutionFrom = 88;

int NearestFontResolution(int pixels, int millimetres) {
  // A screen 1024 pixels and 260 mm wide has 100 dots per inch and counts as high. A size of 0 mm
  // is not divided by and counts as low.
  const bool high = millimetres > 0 && pixels * kMillimetresPerInch / millimetres >= kHighResolutionFrom;
  return high ? kHighResolution : kLowResolution;
}

const ClientRec* fontWorkClient = nullptr;

FontResolution ScreenResolution() {
  if (!screenInfo.screen) return {};
  const ScreenRec& screen = TheScreen();
  return {NearestFontResolution(screen.width, screen.mmWidth), NearestFontResolution(screen.height, screen.mmHeight)};
}

}  // namespace

FontWorkFor::FontWorkFor(const ClientRec& client) : previous_(std::exchange(fontWorkClient, &client)) {}

FontWorkFor::~FontWorkFor() { fontWorkClient = previous_; }

std::vector<FontResolution> ClientResolutions() {
  const ClientRec* client = fontWorkClient;
  if (!client || !client->fontResolutions || client->clientGone) return {ScreenResolution()};
  std::vector<FontResolution> resolutions;
  for (const ClientFontResolution& wanted : client->fontResolutions(*client))
    resolutions.push_back({wanted.x, wanted.y, wanted.pointSize});
  return resolutions;
}

XlfdContext CurrentXlfdContext() {
  const std::vector<FontResolution> resolutions = ClientResolutions();
  // The client's list may be empty, and then the context holds no resolution.
  return {resolutions.empty() ? std::nullopt : std::optional(resolutions.front()),
          SettingOn(Setting::NativeWindowsFonts) ? RangeList::Omit : RangeList::Append};
}

std::string WithSlashes(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}

std::string WithBackslashes(std::string path) {
  std::ranges::replace(path, '/', '\\');
  return path;
}

}  // namespace xserver
