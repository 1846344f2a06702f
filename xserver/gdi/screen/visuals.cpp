/*
 * Works out from the display's depth and the default-class setting which visuals the screen
 * offers, and stores them in the screen record. ChooseVisuals settles the default class and the
 * depths first, corrects the settings to match, then builds the visuals and lists their ids under
 * the root depth. Later steps read what earlier ones wrote, so their order matters.
 */
#include "xserver/gdi/screen/visuals.h"

#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr uint8_t kBitsPerRgb = 8;

// Red has the low bits, so that a pixel of depth 24 is a GDI colour.
VisualRec gdiInitVisual(VisualClass visualClass, int depth) {
  // Red takes the remainder first, then green: depth 8 splits 3, 3, 2, depth 16 splits 6, 5, 5 and
  // depth 24 splits evenly.
  const int redBits = (depth + 2) / 3;
  const int greenBits = (depth - redBits + 1) / 2;
  const int indexBits = visualClass == VisualClass::TrueColor ? redBits : depth;
  VisualRec visual{FakeClientID(0), visualClass, kBitsPerRgb, static_cast<uint16_t>(1 << indexBits),
                   static_cast<uint8_t>(depth)};
  if (visualClass != VisualClass::StaticColor && visualClass != VisualClass::TrueColor) return visual;

  visual.offsetGreen = redBits;
  visual.offsetBlue = redBits + greenBits;
  visual.redMask = FullPlaneMask(redBits);
  visual.greenMask = FullPlaneMask(greenBits) << visual.offsetGreen;
  visual.blueMask = FullPlaneMask(depth - visual.offsetBlue) << visual.offsetBlue;
  return visual;
}

}  // namespace

void ChooseVisuals(ScreenRec& screen) {
  using enum VisualClass;
  const VisualClass defaultClass = gdiDefaultVisualClass().value_or(VisualClass::StaticGray);
  const bool deepDisplay = gdiGetScreenDepth() > kMaxIndexedDepth;
  const unsigned classes = deepDisplay ? ClassBit(defaultClass) : gdiVisualClassMask();
  screen.rootDepth = static_cast<uint8_t>(gdiRootDepth());
  screen.rootBitsPerPixel = deepDisplay ? kTrueColorDepth : screen.rootDepth;
  gdiSetDepthTables(screen.rootDepth, screen.rootBitsPerPixel);

  ActiveSetting(Setting::DefaultVisualClass) = static_cast<int>(defaultClass);
  // This has to come before the visuals are added, because the second set below depends on the
  // corrected setting.
  if (screen.rootDepth < kMaxIndexedDepth || screen.rootDepth != screen.rootBitsPerPixel)
    ActiveSetting(Setting::EnableGlx) = 0;

  const auto add = [&](std::initializer_list<VisualClass> candidates) {
    for (const VisualClass visualClass : candidates) {
      if (classes & ClassBit(visualClass)) screen.visuals.push_back(gdiInitVisual(visualClass, screen.rootDepth));
    }
  };
  add({StaticGray, GrayScale, StaticColor, PseudoColor, TrueColor});
  // OpenGL takes a second visual of each colour class.
  if (SettingOn(Setting::EnableGlx)) add({StaticColor, PseudoColor, TrueColor});

  // The first match wins, so the root takes the earlier of two visuals of one class. The default
  // class must have got a visual above, since the result is dereferenced at once.
  screen.rootVisual = std::ranges::find(screen.visuals, defaultClass, &VisualRec::visualClass)->id;
  screen.allowedDepths = {{1, {}}, {screen.rootDepth, {}}};
  for (const VisualRec& visual : screen.visuals) screen.allowedDepths.back().visuals.push_back(visual.id);
}

}  // namespace xserver
