#include "xserver/fonts/element/font_environment.h"

#include <algorithm>

#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kHighResolutionFrom = 88;

int NearestFontResolution(int pixels, int millimetres) {
  const bool high = millimetres > 0 && pixels * kMillimetresPerInch / millimetres >= kHighResolutionFrom;
  return high ? kHighResolution : kLowResolution;
}

}  // namespace

FontResolution ClientResolution() {
  if (!screenInfo.screen) return {};
  const ScreenRec& screen = TheScreen();
  return {NearestFontResolution(screen.width, screen.mmWidth), NearestFontResolution(screen.height, screen.mmHeight)};
}

XlfdContext CurrentXlfdContext() {
  return {ClientResolution(), SettingOn(Setting::NativeWindowsFonts) ? RangeList::Omit : RangeList::Append};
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
