/*
 * Keeps a window's covered parts, either as a remembered background or as pixels in a pixmap. The
 * functions that take a window share its BackingStoreRec, whose status tells which form applies; a
 * virtual store that needs real pixels gets a pixmap filled with the recorded background first. A
 * point in the pixmap is the window point minus the store's offset. Making, refitting or dropping
 * the pixmap gives the window a new serial number, so that GCs validated against the old one are
 * validated again.
 */
#include "xserver/mi/backing_store/saved_areas.h"

#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/windows/desktop_clip.h"
#include "xserver/mi/windows/exposures.h"

namespace xserver {
namespace {

void FillRegion(DrawableRec& drawable, GCRec& gc, const RegionRec& region, const PixelOrPixmap& fill,
                Offset tileOrigin) {
  if (fill.pixmap) {
    // Tiling repeats with the tile's size, so an origin reduced to lie within one tile gives the
    // same pattern.
    ChangeGC(gc, GCMask::FillStyle | GCMask::Tile | GCMask::TileStipXOrigin | GCMask::TileStipYOrigin,
             {FillStyle::Tiled, fill.pixmap.get(), Modulo(tileOrigin.x, fill.pixmap->width),
              Modulo(tileOrigin.y, fill.pixmap->height)});
  } else {
    ChangeGC(gc, GCMask::Foreground | GCMask::FillStyle, {fill.pixel, FillStyle::Solid});
  }
  ValidateGC(drawable, gc);

  std::vector<Rect> rects;
  for (const BoxRec& box : region.Boxes()) rects.push_back(RectOf(box));
  gc.ops->PolyFillRect(drawable, gc, rects);
}

// A parent-relative background is that of the nearest ancestor with one of its own, aligned as it is there.
void FillPixmapWithBackground(WindowRec& window, const RegionRec& region, Background background) {
  const WindowRec* owner = &window;
  // The loop moves `owner` along with the background, because the tile origin below is measured
  // from the window that owns the tile.
  while (background.state == BackgroundState::ParentRelative && owner->parent) {
    owner = owner->parent;
    background = Background::Of(*owner);
  }
  const BackingStoreRec& store = *window.backStorage;
  if (background.state == BackgroundState::None || region.Empty() || !store.pixmap) return;
  // FillRegion tiles whenever a pixmap is set, so one beside a plain pixel must not reach it.
  if (background.state == BackgroundState::Pixel) background.value.pixmap = nullptr;

  const BorrowedGC gc = GetScratchGC(window.depth, *window.screen);
  if (!gc) return;
  // With the owner at (10, 10), the window at (30, 40) and an offset of (5, 0), the tile starts at
  // (-25, -30) in the pixmap.
  const Offset tileOrigin = PositionOf(*owner) - PositionOf(window) - store.offset;
  FillRegion(*store.pixmap, *gc, region.Translated(-store.offset), background.value, tileOrigin);
}

PixmapRef CreatePixmapFor(WindowRec& window, const BoxRec& extents) {
  // The limit applies to the whole window, even where the saved extents are small.
  if (window.width > kMaxBackedWindowSize || window.height > kMaxBackedWindowSize) return nullptr;
  return window.screen->CreatePixmap(*window.screen, extents.Width(), extents.Height(), window.depth);
}

void GiveUp(WindowRec& window) {
  miDestroyBSPixmap(window);
  // This must follow the destruction, which sets the status to NoPixmap.
  window.backStorage->status = BackingStatus::BadAlloc;
}

}  // namespace

bool Background::operator==(const Background& other) const {
  if (state != other.state) return false;
  if (state == BackgroundState::Pixel) return value.pixel == other.value.pixel;
  // Tiles are compared by identity, not by their pixels; the other states carry no value to
  // compare.
  return state != BackgroundState::Pixmap || value.pixmap == other.value.pixmap;
}

RegionRec HiddenArea(const WindowRec& window) {
  RegionRec hidden{BoxAt(0, 0, window.width, window.height)};
  // For a window at (10, 20), a clip list box from x 10 to 60 becomes 0 to 50, so a width of 100
  // leaves 50 to 100 hidden.
  hidden -= window.clipList.Translated(-PositionOf(window));
  if (const RegionRec* shape = window.BoundingShape()) hidden &= *shape;
  if (const RegionRec* shape = window.ClipShape()) hidden &= *shape;
  return hidden;
}

void miTileVirtualBS(WindowRec& window) {
  BackingStoreRec& store = *window.backStorage;
  store.background = Background::Of(window);
  // VDirty survives, since a new background does not undo drawing in the visible part.
  if (store.status != BackingStatus::VDirty) store.status = BackingStatus::Virtual;
  window.serialNumber = NextSerialNumber();
  // The parent's background can change without notice, so it cannot be remembered.
  if (store.background.state == BackgroundState::ParentRelative) miCreateBSPixmap(window);
}

void miCreateBSPixmap(WindowRec& window, const RegionRec* toFill) {
  BackingStoreRec& store = *window.backStorage;
  if (store.status == BackingStatus::BadAlloc) return;
  if (store.saved.Empty()) return miDestroyBSPixmap(window);

  if (!store.pixmap) {
    // The offset has to be in place before the fill below, which uses it to place the region and
    // the tile.
    store.offset = {store.saved.Extents().x1, store.saved.Extents().y1};
    store.pixmap = CreatePixmapFor(window, store.saved.Extents());
    if (!store.pixmap) return GiveUp(window);
    window.serialNumber = NextSerialNumber();
  }

  // Read before the status changes: a virtual store is filled with its recorded background, which
  // the window may have replaced since, and needs no exposures.
  const bool wasVirtual = store.IsVirtual();
  const RegionRec& region = toFill ? *toFill : store.saved;
  store.status = BackingStatus::Contents;
  FillPixmapWithBackground(window, region, wasVirtual ? store.background : Background::Of(window));
  store.background = {};
  if (!wasVirtual) miSendExposures(window, region, {});
}

void miDestroyBSPixmap(WindowRec& window) {
  // The saved region stays as it is; only the pixels and what was known of them go.
  BackingStoreRec& store = *window.backStorage;
  store.pixmap = nullptr;
  store.offset = {};
  store.background = {};
  store.status = BackingStatus::NoPixmap;
  window.serialNumber = NextSerialNumber();
}

void miResizeBackingStore(WindowRec& window, Offset shift, bool keepBits) {
  BackingStoreRec& store = *window.backStorage;
  if (!store.pixmap) return;
  // This reference keeps the old pixels alive for the copy after the store has taken a new pixmap.
  const PixmapRef old = store.pixmap;
  const BoxRec extents = store.saved.Extents();
  if (extents.Width() != old->width || extents.Height() != old->height) {
    if (!keepBits || store.saved.Empty()) return miDestroyBSPixmap(window);
    store.pixmap = CreatePixmapFor(window, extents);
    if (!store.pixmap) return GiveUp(window);
  }

  const Offset corner{extents.x1, extents.y1};
  // With an old offset of 10, a new corner at 4 and no shift, the motion is 6: pixmap column 0
  // showed window column 10, which is now column 6.
  const Offset motion = std::exchange(store.offset, corner) - corner + shift;
  window.serialNumber = NextSerialNumber();
  // A new pixmap needs the copy even without motion, as it starts without the old contents.
  if (!keepBits || (store.pixmap == old && motion == Offset{})) return;
  if (const BorrowedGC gc = GetScratchGC(window.depth, *window.screen)) {
    CopyBoxes(*old, *store.pixmap, *gc, RegionRec{BoxAt(0, 0, old->width, old->height)}, {}, motion);
  }
}

void miBSClearBackingRegion(WindowRec& window, const RegionRec& region) {
  BackingStoreRec& store = *window.backStorage;
  const RegionRec area = miIntersect(region, store.saved);
  const Background background = Background::Of(window);
  if (!store.HoldsAnything() || area.Empty() || background.state == BackgroundState::None) return;
  if (store.IsVirtual() && store.background == background) return;

  // A virtual store with another background becomes real here, so that the saved parts outside
  // `area` keep the recorded one. If no pixmap can be made, the fill below does nothing.
  if (!store.pixmap) miCreateBSPixmap(window);
  FillPixmapWithBackground(window, area, background);
}

void miBSFillVirtualBits(DrawableRec& drawable, GCRec& gc, const RegionRec& region, Offset origin,
                         const PixelOrPixmap& fill) {
  if (region.Empty()) return;
  // Whoever asks takes care of the destination's own backing store.
  const auto guarantee = [&](Guarantee value) {
    if (drawable.IsWindow()) drawable.screen->DrawGuarantee(AsWindow(drawable), gc, value);
  };
  // The guarantee is set before FillRegion validates the GC and is withdrawn after drawing. The GC
  // keeps the fill settings it was given.
  guarantee(Guarantee::VisibleBacking);
  FillRegion(drawable, gc, region.Translated(origin), fill, origin);
  guarantee(Guarantee::Nothing);
}

void CopyBoxes(DrawableRec& source, DrawableRec& destination, GCRec& gc, const RegionRec& region, Offset from,
               Offset to, Pixel plane) {
  if (gc.serialNumber != destination.serialNumber) ValidateGC(destination, gc);
  for (const BoxRec& box : region.Boxes()) {
    // A box from x 5 to 15 with `from` 2 and `to` 100 is read at 7 and written at 105, 10 wide.
    const CopyRec copy{box.x1 + from.x, box.y1 + from.y, box.Width(), box.Height(), box.x1 + to.x, box.y1 + to.y};
    if (plane != 0) {
      gc.ops->CopyPlane(source, destination, gc, copy, plane);
    } else {
      gc.ops->CopyArea(source, destination, gc, copy);
    }
  }
}

}  // namespace xserver
