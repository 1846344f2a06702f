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

RegionRec Created(const BoxRec* box) { return box ? RegionRec(*box) : RegionRec(); }

}  // namespace

ScreenInfo screenInfo;

void InstallRegionProcedures(ScreenRec& screen) {
  screen.RegionCreate = Created;
  screen.RegionInit = [](RegionRec& region, const BoxRec* box) { region = Created(box); };
  screen.RegionCopy = [](RegionRec& destination, const RegionRec& source) { destination = source; };
  screen.RegionDestroy = [](RegionRec& region) { region.Clear(); };
  screen.RegionUninit = [](RegionRec& region) { region.Clear(); };
  screen.Intersect = [](RegionRec& result, const RegionRec& a, const RegionRec& b) { result = miIntersect(a, b); };
  screen.Union = [](RegionRec& result, const RegionRec& a, const RegionRec& b) { result = miUnion(a, b); };
  screen.Subtract = [](RegionRec& result, const RegionRec& minuend, const RegionRec& subtrahend) {
    result = miSubtract(minuend, subtrahend);
  };
  screen.Inverse = [](RegionRec& result, const RegionRec& region, const BoxRec& box) {
    result = miInverse(region, box);
  };
  screen.RegionReset = [](RegionRec& region, const BoxRec& box) { region.Reset(box); };
  screen.TranslateRegion = [](RegionRec& region, int dx, int dy) { region.Translate(dx, dy); };
  screen.RectIn = miRectIn;
  screen.PointInRegion = [](const RegionRec& region, int x, int y, BoxRec* box) {
    const std::optional<BoxRec> found = miPointInRegion(region, x, y);
    if (found && box) *box = *found;
    return found.has_value();
  };
  screen.RegionNotEmpty = [](const RegionRec& region) { return !region.Empty(); };
  screen.RegionEmpty = [](RegionRec& region) { region.Clear(); };
  screen.RegionExtents = [](const RegionRec& region) { return region.Extents(); };
  screen.RegionAppend = [](RegionRec& destination, const RegionRec& source) {
    destination |= source;
    return true;
  };
  screen.RegionValidate = [](RegionRec&, bool* overlapped) {
    if (overlapped) *overlapped = false;
    return true;
  };
  screen.RectsToRegion = miRectsToRegion;
}

const VisualRec* ScreenRec::FindVisual(VisualID id) const {
  const auto visual = std::ranges::find(visuals, id, &VisualRec::id);
  return visual == visuals.end() ? nullptr : &*visual;
}

bool AddScreen(bool (*initialize)(ScreenRec&)) {
  if (screenInfo.screen || screenInfo.numScreens >= screenInfo.arraySize) return false;
  screenInfo.screen = new ScreenRec;
  ++screenInfo.numScreens;
  if (initialize(*screenInfo.screen)) return true;
  FreeScreen();
  return false;
}

void FreeScreen() {
  if (!screenInfo.screen) return;
  delete screenInfo.screen;
  screenInfo.screen = nullptr;
  --screenInfo.numScreens;
}

uint8_t BitsPerPixel(int depth) { return FormatOf(depth).bitsPerPixel; }

size_t PixmapRowBytes(size_t width, int depth) {
  const PixmapFormat format = FormatOf(depth);
  const size_t padUnits = (width * format.bitsPerPixel + format.scanlinePad - 1) / format.scanlinePad;
  return padUnits * format.scanlinePad / 8;
}

}  // namespace xserver
