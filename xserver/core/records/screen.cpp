#include "xserver/core/records/screen.h"

#include <algorithm>

namespace xserver {
namespace {

PixmapFormat FormatOf(int depth) {
  const auto format = std::ranges::find(screenInfo.formats, depth, &PixmapFormat::depth);
  if (format != screenInfo.formats.end()) return *format;
  const auto bits = static_cast<uint8_t>(depth);
  return {.depth = bits, .bitsPerPixel = bits, .scanlinePad = screenInfo.bitmapScanlinePad};
}

}  // namespace

ScreenInfo screenInfo;

const VisualRec* ScreenRec::FindVisual(VisualID id) const {
  const auto visual = std::ranges::find(visuals, id, &VisualRec::id);
  return visual == visuals.end() ? nullptr : &*visual;
}

bool AddScreen(bool (*initialize)(ScreenRec&)) {
  if (screenInfo.screen) return false;
  screenInfo.screen = new ScreenRec;
  if (initialize(*screenInfo.screen)) return true;
  FreeScreen();
  return false;
}

void FreeScreen() {
  delete screenInfo.screen;
  screenInfo.screen = nullptr;
}

uint8_t BitsPerPixel(int depth) { return FormatOf(depth).bitsPerPixel; }

size_t PixmapRowBytes(size_t width, int depth) {
  const PixmapFormat format = FormatOf(depth);
  const size_t padUnits = (width * format.bitsPerPixel + format.scanlinePad - 1) / format.scanlinePad;
  return padUnits * format.scanlinePad / 8;
}

}  // namespace xserver
