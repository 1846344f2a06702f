#include "xserver/mi/backing_store/reading.h"

#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/backing_store/saved_areas.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

constexpr Mask kWhereAndHowMask = GCMask::Function | GCMask::PlaneMask | GCMask::SubwindowMode | GCMask::ClipXOrigin |
                                  GCMask::ClipYOrigin | GCMask::ClipMask;

// Draws saved areas with the window's corner at `to`.
void DrawSavedAreas(const BackingStoreRec& store, DrawableRec& destination, GCRec& gc, const RegionRec& region,
                    Offset to) {
  if (store.pixmap) return CopyBoxes(*store.pixmap, destination, gc, region, -store.offset, to);
  if (!store.IsVirtual() || store.background.state == BackgroundState::None) return;
  const bool tiled = store.background.state == BackgroundState::Pixmap;
  miBSFillVirtualBits(destination, gc, region, to,
                      tiled ? store.background.value : PixelOrPixmap{store.background.value.pixel, {}});
}

// The windows of the subtree that have the top one's depth and backing store, in the order in which they are painted.
std::vector<WindowRec*> BackedWindows(WindowRec& top, const BoxRec& area) {
  std::vector<WindowRec*> backed;
  for (std::vector pending{&top}; !pending.empty();) {
    WindowRec& window = *pending.back();
    pending.pop_back();
    if (!window.viewable || !WindowExtents(window).Overlaps(area)) continue;
    if (window.backStorage && window.depth == top.depth) backed.push_back(&window);
    for (WindowRec* child = window.firstChild; child; child = child->nextSib) pending.push_back(child);
  }
  return backed;
}

// A picture of the area, in root coordinates, with the hidden parts filled in; null when there is nothing to fill in.
PixmapRef ComposeHiddenParts(WindowRec& top, const BoxRec& area) {
  const RegionRec hidden = miInverse(top.borderClip, area);
  if (hidden.Empty()) return nullptr;
  const std::vector<WindowRec*> backed = BackedWindows(top, hidden.Extents());
  if (backed.empty()) return nullptr;

  ScreenRec& screen = *top.screen;
  PixmapRef picture = screen.CreatePixmap(screen, area.Width(), area.Height(), top.depth);
  const BorrowedGC gc = GetScratchGC(top.depth, screen);
  if (!picture || !gc) return nullptr;

  // Read through the parent, the window's border is part of the picture.
  const Offset corner{area.x1, area.y1};
  WindowRec& source = top.windowMode == WindowMode::Inferior ? *top.parent : top;
  ChangeGC(*gc, GCMask::SubwindowMode, {SubwindowMode::IncludeInferiors});
  CopyBoxes(source, *picture, *gc, RegionRec{area}, -PositionOf(source), -corner);

  for (const WindowRec* window : backed) {
    const Offset position = PositionOf(*window);
    const RegionRec inside = miIntersect(hidden, window->winSize).Translated(-position);
    const RegionRec border = miIntersect(hidden, miSubtract(window->borderSize, window->winSize)).Translated(-position);
    DrawSavedAreas(*window->backStorage, *picture, *gc, miIntersect(inside, window->backStorage->saved),
                   position - corner);
    miBSFillVirtualBits(*picture, *gc, border, position - corner, window->border);
  }
  return picture;
}

}  // namespace

void miBSExposeCopy(WindowRec& source, DrawableRec& destination, GCRec& gc, RegionRec& missing, const CopyRec& copy,
                    Pixel plane) {
  const BackingStoreRec& store = *source.backStorage;
  const RegionRec held = miIntersect(missing, store.saved);
  if (held.Empty()) return;
  // A plane can only be taken from real pixels.
  if (plane != 0 && store.IsVirtual()) miCreateBSPixmap(source);
  if (!store.HoldsAnything()) return;

  const Offset shift{copy.dstX - copy.srcX, copy.dstY - copy.srcY};
  if (store.pixmap) {
    CopyBoxes(*store.pixmap, destination, gc, held, -store.offset, shift, plane);
  } else {
    const BorrowedGC filler = GetScratchGC(destination.depth, *destination.screen);
    if (!filler) return;
    CopyGC(gc, *filler, kWhereAndHowMask);
    DrawSavedAreas(store, destination, *filler, held, shift);
  }
  missing -= held;
}

void miBSGetImage(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask, std::span<uint8_t> out) {
  const auto& getImage = BackingScreenOf(*drawable.screen).GetImage;
  PixmapRef picture;
  if (drawable.IsWindow() && AsWindow(drawable).visibility != Visibility::Unobscured) {
    picture = ComposeHiddenParts(AsWindow(drawable),
                                 BoxAt(drawable.x + area.x, drawable.y + area.y, area.width, area.height));
  }
  if (!picture) return getImage(drawable, area, format, planeMask, out);
  getImage(*picture, {0, 0, area.width, area.height}, format, planeMask, out);
}

}  // namespace xserver
