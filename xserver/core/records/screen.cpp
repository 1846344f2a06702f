/*
 * Keeps the one screen and its global tables, and works out the row sizes of images. AddScreen
 * turns the pixmap formats into the padding table before it runs `screenInit`, so the formats and
 * the bitmap pad must be set by then. BitsPerPixel and PixmapRowBytes read that table. AddScreen
 * does not call InstallRegionProcedures.
 */
#include "xserver/core/records/screen.h"

#include <algorithm>
#include <bit>
#include <new>

namespace xserver {
namespace {

// Exact only for a power of two, since it counts the trailing zero bits; zero would give 32.
int Log2(int value) { return std::countr_zero(static_cast<unsigned>(value)); }

PaddingInfo PaddingOf(int bitsPerPixel, int scanlinePad) {
  PaddingInfo info{.bitsPerPixel = bitsPerPixel, .scanlinePad = scanlinePad};
  // A pixel wider than the pad unit also takes this path, because the division below would give 0
  // pixels in a unit.
  info.notPower2 = !std::has_single_bit(static_cast<unsigned>(bitsPerPixel)) || bitsPerPixel > scanlinePad;
  if (!info.notPower2) {
    // With 8 bits per pixel and a pad of 32 there are 4 pixels in a unit, so padRoundUp is 3 and
    // padPixelsLog2 is 2.
    info.padRoundUp = scanlinePad / bitsPerPixel - 1;
    info.padPixelsLog2 = Log2(scanlinePad / bitsPerPixel);
  }
  info.padBytesLog2 = Log2(scanlinePad / 8);
  return info;
}

// For each depth from the pixmap formats; a depth without one has its own number of bits per pixel.
void FillPaddingTable() {
  for (int depth = 1; depth <= kMaxDepth; ++depth)
    PixmapWidthPaddingInfo[depth] = PaddingOf(depth, screenInfo.bitmapScanlinePad);
  // Runs second so that a format replaces the default entry; for a repeated depth the last format
  // wins.
  for (const PixmapFormat& format : screenInfo.formats) {
    if (format.depth >= 1 && format.depth <= kMaxDepth)
      PixmapWidthPaddingInfo[format.depth] = PaddingOf(format.bitsPerPixel, format.scanlinePad);
  }
}

const PaddingInfo& PaddingFor(int depth) {
  // All zero, which both callers test for: one falls back to the depth, the other to a length of
  // 0.
  static const PaddingInfo kNone{};
  return depth >= 1 && depth <= kMaxDepth ? PixmapWidthPaddingInfo[depth] : kNone;
}

RegionRec Created(const BoxRec* box) { return box ? RegionRec(*box) : RegionRec(); }

}  // namespace

ScreenInfo screenInfo;
PaddingInfo PixmapWidthPaddingInfo[kMaxDepth + 1];
std::unique_ptr<WindowRec*[]> WindowTable;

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
    // `box` may be null, and is left untouched on a miss.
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

// The pointer goes into the `visuals` vector, so it lasts only until that vector is resized or
// reassigned.
const VisualRec* ScreenRec::FindVisual(VisualID id) const {
  const auto visual = std::ranges::find(visuals, id, &VisualRec::id);
  return visual == visuals.end() ? nullptr : &*visual;
}

int AddScreen(ScreenInitProc screenInit, int argc, char** argv) {
  if (screenInfo.screen || screenInfo.numScreens >= screenInfo.arraySize) return -1;
  const int index = screenInfo.numScreens;
  auto* const screen = new (std::nothrow) ScreenRec;
  if (!screen) return -1;
  try {
    // Done before `screenInit`, which can then use the words for the indexes registered so far.
    screen->devPrivates.resize(IndexesOf(PrivateKind::Screen).count, DevUnion{});
  } catch (const std::bad_alloc&) {
    delete screen;
    return -1;
  }
  screen->myNum = index;
  screen->ClipNotify = nullptr;
  screen->CreateScreenResources = nullptr;
  FillPaddingTable();
  if (WindowTable) WindowTable[index] = nullptr;
  // Set before `screenInit` so that TheScreen() works during it, and so that FreeScreen below
  // recognizes the screen if it fails.
  screenInfo.screen = screen;
  ++screenInfo.numScreens;
  if (screenInit(index, *screen, argc, argv)) return index;
  FreeScreen(*screen);
  return -1;
}

// Ignores a screen that is not the current one, and does not call CloseScreen.
void FreeScreen(ScreenRec& screen) {
  if (screenInfo.screen != &screen) return;
  delete screenInfo.screen;
  // Cleared after the delete, so screenInfo still names the screen while its destructor runs.
  screenInfo.screen = nullptr;
  --screenInfo.numScreens;
}

uint8_t BitsPerPixel(int depth) {
  const PaddingInfo& padding = PaddingFor(depth);
  return static_cast<uint8_t>(padding.bitsPerPixel ? padding.bitsPerPixel : depth);
}

size_t PixmapRowBytes(size_t width, int depth) {
  const PaddingInfo& padding = PaddingFor(depth);
  if (!padding.scanlinePad) return 0;
  // At 8 bits per pixel padded to 32, a width of 5 gives (5 + 3) >> 2 = 2 units, then 2 << 2 = 8
  // bytes.
  if (!padding.notPower2) return ((width + padding.padRoundUp) >> padding.padPixelsLog2) << padding.padBytesLog2;
  // Rounds the bit count up to whole units: 5 pixels of 24 bits padded to 32 give (120 + 31) / 32
  // = 4 units, or 16 bytes.
  const size_t padUnits = (width * padding.bitsPerPixel + padding.scanlinePad - 1) / padding.scanlinePad;
  return padUnits << padding.padBytesLog2;
}

}  // namespace xserver
