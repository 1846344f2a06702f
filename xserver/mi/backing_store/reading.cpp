#include "xserver/mi/backing_store/reading.h"

#include "base/scope_guard.h"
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
  ScreenRec& screen = *drawable.screen;
  const base::ScopedValue unwrapped{screen.GetImage, BackingScreenOf(screen).GetImage};
  PixmapRef picture;
  if (drawable.IsWindow() && AsWindow(drawable).visibility != Visibility::Unobscured) {
    picture = ComposeHiddenParts(AsWindow(drawable),
                                 BoxAt(drawable.x + area.x, drawable.y + area.y, area.width, area.height));
  }
  if (!picture) return screen.GetImage(drawable, area, format, planeMask, out);
  screen.GetImage(*picture, {0, 0, area.width, area.height}, format, planeMask, out);
}

void miBSGetSpans(DrawableRec& drawable, std::span<const Span> spans, std::span<uint8_t> out) {
  ScreenRec& screen = *drawable.screen;
  const base::ScopedValue unwrapped{screen.GetSpans, BackingScreenOf(screen).GetSpans};
  if (!drawable.IsWindow() || !AsWindow(drawable).backStorage || spans.empty())
    return screen.GetSpans(drawable, spans, out);
  WindowRec& window = AsWindow(drawable);
  BackingStoreRec& store = *window.backStorage;

  BoxRec box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
  for (const Span& span : spans) {
    box.x1 = static_cast<int16_t>(std::min<int>(box.x1, span.x));
    box.x2 = static_cast<int16_t>(std::max<int>(box.x2, ClampCoordinate(span.x + span.width)));
    box.y1 = static_cast<int16_t>(std::min<int>(box.y1, span.y));
    box.y2 = static_cast<int16_t>(std::max<int>(box.y2, ClampCoordinate(span.y + 1)));
  }
  const RectIn where = miRectIn(store.saved, box);
  if (where == RectIn::Out) return screen.GetSpans(drawable, spans, out);

  // Without a pixmap no spans are read: the window's own pixels there are not the window's contents.
  if (!store.pixmap) miCreateBSPixmap(window);
  if (!store.pixmap) return;
  if (where == RectIn::Part) {
    // What shows on the screen joins the saved areas in the pixmap. While it is copied, the copy must not fetch the
    // saved areas themselves, which are in place already.
    const BorrowedGC gc = GetScratchGC(window.depth, screen);
    if (!gc) return;
    store.status = BackingStatus::NoPixmap;
    CopyBoxes(window, *store.pixmap, *gc, RegionRec{box}, {}, -store.offset);
    store.status = BackingStatus::Contents;
  }
  std::vector<Span> moved;
  moved.reserve(spans.size());
  for (const Span& span : spans) moved.push_back({span.x - store.offset.x, span.y - store.offset.y, span.width});
  screen.GetSpans(*store.pixmap, moved, out);
}

}  // namespace xserver
