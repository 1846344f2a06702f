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

bool AddSharedGC(ScreenRec& screen, int depth) {
  GCRec* gc = CreateQuietGC(screen, depth);
  if (gc) screen.gcPerDepth.push_back({gc});
  return gc != nullptr;
}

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
  for (auto& [gc, inUse] : screen.gcPerDepth) {
    if (inUse || gc->depth != depth) continue;
    inUse = true;
    Reset(*gc);
    return BorrowedGC{gc};
  }
  return BorrowedGC{CreateQuietGC(screen, depth)};
}

void FreeScratchGC(GCRec& gc) {
  const auto shared = std::ranges::find(gc.screen->gcPerDepth, &gc, &ScratchGC::gc);
  if (shared == gc.screen->gcPerDepth.end()) return FreeGC(gc);
  shared->inUse = false;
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
  const auto add = [&](const DepthRec& allowed) { return AddSharedGC(screen, allowed.depth); };
  if (AddSharedGC(screen, 1) && std::ranges::all_of(screen.allowedDepths, add)) return true;
  FreeGCperDepth(screen);
  return false;
}

void FreeGCperDepth(ScreenRec& screen) {
  for (const ScratchGC& shared : std::exchange(screen.gcPerDepth, {})) FreeGC(*shared.gc);
}

bool CreateDefaultStipple(ScreenRec& screen) {
  constexpr uint16_t kSize = 16;
  screen.defaultStipple = CreateSolidPixmap(screen, SizeClass::Stipple, kSize, 1, 1);
  return static_cast<bool>(screen.defaultStipple);
}

void FreeDefaultStipple(ScreenRec& screen) { screen.defaultStipple = nullptr; }

}  // namespace xserver
