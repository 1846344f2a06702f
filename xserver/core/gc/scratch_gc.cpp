#include "xserver/core/gc/scratch_gc.h"

#include <algorithm>

#include "xserver/core/dispatch/privates.h"

namespace xserver {
namespace {

// The tile, stipple, font and dashes stay as the last user left them.
void Reset(GCRec& gc) {
  gc.alu = GX::Copy;
  gc.planemask = kAllPlanes;
  gc.fgPixel = 0;
  gc.bgPixel = 1;
  gc.lineWidth = 0;
  gc.lineStyle = LineStyle::Solid;
  gc.capStyle = CapStyle::Butt;
  gc.joinStyle = JoinStyle::Miter;
  gc.fillStyle = FillStyle::Solid;
  gc.fillRule = FillRule::EvenOdd;
  gc.arcMode = ArcMode::Chord;
  gc.patOrg = gc.clipOrg = {};
  gc.subWindowMode = SubwindowMode::ClipByChildren;
  gc.graphicsExposures = false;
  if (gc.HasClientClip()) gc.funcs->ChangeClip(gc, {});
  gc.stateChanges = GCMask::All;
  gc.serialNumber = 0;
}

GCRec* CreateQuietGC(ScreenRec& screen, int depth) {
  OwnedGC gc = CreateScratchGC(screen, depth);
  if (gc) gc->graphicsExposures = false;
  return gc.release();
}

bool AddSharedGC(ScreenRec& screen, size_t slot, int depth) {
  if (slot >= screen.GCperDepth.size()) return false;
  screen.GCperDepth[slot] = CreateQuietGC(screen, depth);
  return screen.GCperDepth[slot] != nullptr;
}

uint32_t LentBit(size_t slot) { return uint32_t{1} << (slot + 1); }

}  // namespace

OwnedGC CreateScratchGC(ScreenRec& screen, int depth) {
  OwnedGC gc{NewGCRecord(screen)};
  gc->screen = &screen;
  gc->depth = static_cast<uint8_t>(depth);
  gc->font = FontRef{defaultFont};
  gc->serialNumber = 0;
  return screen.CreateGC(*gc) ? std::move(gc) : nullptr;
}

BorrowedGC GetScratchGC(int depth, ScreenRec& screen) {
  for (size_t slot = 0; slot < screen.GCperDepth.size(); ++slot) {
    GCRec* const gc = screen.GCperDepth[slot];
    if (!gc || gc->depth != depth || (screen.rgf & LentBit(slot))) continue;
    screen.rgf |= LentBit(slot);
    Reset(*gc);
    return BorrowedGC{gc};
  }
  return BorrowedGC{CreateQuietGC(screen, depth)};
}

void FreeScratchGC(GCRec& gc) {
  ScreenRec& screen = *gc.screen;
  const auto shared = std::ranges::find(screen.GCperDepth, &gc);
  if (shared == screen.GCperDepth.end()) return FreeGC(gc);
  screen.rgf &= ~LentBit(static_cast<size_t>(shared - screen.GCperDepth.begin()));
}

PixmapRef CreateSolidPixmap(ScreenRec& screen, SizeClass use, uint16_t size, int depth, Pixel pixel) {
  Rect area{0, 0, size, size};
  screen.QueryBestSize(use, area.width, area.height, screen);
  PixmapRef pixmap = screen.CreatePixmap(screen, area.width, area.height, depth);
  const BorrowedGC gc = GetScratchGC(depth, screen);
  if (!pixmap || !gc) return nullptr;
  ChangeGC(*gc, GCMask::Foreground, {pixel});
  ValidateGC(*pixmap, *gc);
  gc->ops->PolyFillRect(*pixmap, *gc, {&area, 1});
  return pixmap;
}

bool CreateGCperDepth(ScreenRec& screen) {
  bool made = AddSharedGC(screen, 0, 1);
  for (size_t index = 0; made && index < screen.allowedDepths.size(); ++index)
    made = AddSharedGC(screen, index + 1, screen.allowedDepths[index].depth);
  if (!made) {
    FreeGCperDepth(screen);
    return false;
  }
  screen.rgf = 0;
  return true;
}

void FreeGCperDepth(ScreenRec& screen) {
  screen.rgf = ~0u;
  for (GCRec*& shared : screen.GCperDepth) {
    if (GCRec* gc = std::exchange(shared, nullptr)) FreeGC(*gc);
  }
}

bool CreateDefaultStipple(ScreenRec& screen) {
  constexpr uint16_t kSize = 16;
  screen.PixmapPerDepth[0] = CreateSolidPixmap(screen, SizeClass::Stipple, kSize, 1, 1);
  return static_cast<bool>(screen.PixmapPerDepth[0]);
}

void FreeDefaultStipple(ScreenRec& screen) { screen.PixmapPerDepth[0] = nullptr; }

}  // namespace xserver
