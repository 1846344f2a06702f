// The operations of a GC that draws on a window and on its backing pixmap.
#include "base/scope_guard.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/mi/backing_store/backing_gc.h"
#include "xserver/mi/backing_store/saved_areas.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

// The two targets of one operation. The pixmap is missing when the store went away since the GC was validated, or
// when the GC has not been validated since it became full.
class BackedDrawing {
 public:
  BackedDrawing(DrawableRec& drawable, GCRec& gc) : unwrapped_(gc), backingGC_(unwrapped_.Private().pBackingGC.get()) {
    const BackingStoreRec* const store = drawable.IsWindow() ? AsWindow(drawable).backStorage.get() : nullptr;
    if (!store || !store->pixmap || !backingGC_) return;
    pixmap_ = store->pixmap;
    shift_ = -store->offset;
    if (backingGC_->serialNumber != pixmap_->serialNumber) ValidateGC(*pixmap_, *backingGC_);
  }

  PixmapRec* Pixmap() const { return pixmap_.get(); }
  GCRec& BackingGC() const { return *backingGC_; }
  // From the window's coordinates to the pixmap's.
  Offset Shift() const { return shift_; }

 private:
  UnwrappedGC unwrapped_;
  GCRec* backingGC_;
  PixmapRef pixmap_;
  Offset shift_;
};

// Calls draw(DrawableRec&, GCRec&, Offset shift) for both targets, and gives the window's result.
template <class Draw>
auto DrawTwice(DrawableRec& window, GCRec& gc, Draw draw) {
  const BackedDrawing drawing{window, gc};
  if (drawing.Pixmap()) draw(*drawing.Pixmap(), drawing.BackingGC(), drawing.Shift());
  return draw(window, gc, Offset{});
}

// For the operations that take a list: the window gets the list as it is, the pixmap a moved copy, which is made
// before either is drawn on; when it cannot be had, neither is. moving(target, backingGC, shift) gives the copy.
template <class Element, class Moving, class Draw>
void DrawListTwice(DrawableRec& window, GCRec& gc, std::span<const Element> elements, Moving moving, Draw draw) {
  const BackedDrawing drawing{window, gc};
  if (drawing.Pixmap()) {
    std::vector<Element> moved;
    try {
      moved = moving(*drawing.Pixmap(), drawing.BackingGC(), drawing.Shift());
    } catch (const std::bad_alloc&) {
      return;
    }
    draw(*drawing.Pixmap(), drawing.BackingGC(), std::span<const Element>(moved));
  }
  draw(window, gc, elements);
}

void Move(int16_t& x, int16_t& y, Offset by) {
  x = ClampCoordinate(x + by.x);
  y = ClampCoordinate(y + by.y);
}

template <class Element>
std::vector<Element> Moved(std::span<const Element> elements, Offset by, CoordMode mode = CoordMode::Origin) {
  std::vector<Element> moved(elements.begin(), elements.end());
  for (Element& element : moved) {
    if constexpr (std::is_same_v<Element, Segment>) {
      Move(element.x1, element.y1, by);
      Move(element.x2, element.y2, by);
    } else {
      Move(element.x, element.y, by);
    }
    if (mode == CoordMode::Previous) break;
  }
  return moved;
}

// Spans and pushed bitmaps come with the window's position added.
Offset ScreenShift(const DrawableRec& window, const DrawableRec& target, const GCRec& gc, Offset shift) {
  return gc.miTranslate ? shift + PositionOf(target) - PositionOf(window) : shift;
}

void miBSFillSpans(DrawableRec& window, GCRec& gc, std::span<const Span> spans, bool sorted) {
  DrawListTwice(
      window, gc, spans,
      [&](DrawableRec& target, GCRec& with, Offset shift) {
        const Offset by = ScreenShift(window, target, with, shift);
        std::vector<Span> moved;
        moved.reserve(spans.size());
        for (const Span& span : spans) moved.push_back({span.x + by.x, span.y + by.y, span.width});
        return moved;
      },
      [&](DrawableRec& target, GCRec& with, std::span<const Span> list) {
        with.ops->FillSpans(target, with, list, sorted);
      });
}

bool miBSPutImage(DrawableRec& window, GCRec& gc, int x, int y, const ImageRec& image) {
  return DrawTwice(window, gc, [&](DrawableRec& target, GCRec& with, Offset shift) {
    return with.ops->PutImage(target, with, x + shift.x, y + shift.y, image);
  });
}

template <auto Operation, class Element>
void miBSDrawList(DrawableRec& window, GCRec& gc, std::span<const Element> elements) {
  DrawListTwice(
      window, gc, elements, [&](DrawableRec&, GCRec&, Offset shift) { return Moved(elements, shift); },
      [&](DrawableRec& target, GCRec& with, std::span<const Element> list) {
        (with.ops->*Operation)(target, with, list);
      });
}

template <auto Operation>
void miBSDrawPoints(DrawableRec& window, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  DrawListTwice(
      window, gc, points, [&](DrawableRec&, GCRec&, Offset shift) { return Moved(points, shift, mode); },
      [&](DrawableRec& target, GCRec& with, std::span<const Point> list) {
        (with.ops->*Operation)(target, with, mode, list);
      });
}

void miBSFillPolygon(DrawableRec& window, GCRec& gc, PolyShape shape, CoordMode mode, std::span<const Point> points) {
  DrawListTwice(
      window, gc, points, [&](DrawableRec&, GCRec&, Offset shift) { return Moved(points, shift, mode); },
      [&](DrawableRec& target, GCRec& with, std::span<const Point> list) {
        with.ops->FillPolygon(target, with, shape, mode, list);
      });
}

template <auto Operation, class Result, class Character>
Result miBSDrawText(DrawableRec& window, GCRec& gc, int x, int y, std::span<const Character> text) {
  return DrawTwice(window, gc, [&](DrawableRec& target, GCRec& with, Offset shift) {
    return (with.ops->*Operation)(target, with, x + shift.x, y + shift.y, text);
  });
}

void miBSPushPixels(GCRec& gc, PixmapRec& bitmap, DrawableRec& window, int width, int height, int x, int y) {
  DrawTwice(window, gc, [&](DrawableRec& target, GCRec& with, Offset shift) {
    const Offset by = ScreenShift(window, target, with, shift);
    with.ops->PushPixels(with, bitmap, target, width, height, x + by.x, y + by.y);
  });
}

// A copy inside the window that reads saved areas. The source is assembled first, since its two halves may overwrite
// each other. Gives the part of the destination that nothing could be copied to, or nothing when it declines.
std::optional<RegionRec> miBSDoCopy(WindowRec& window, GCRec& gc, const BackedDrawing& drawing, const CopyRec& copy,
                                    Pixel plane) {
  const RegionRec wanted{BoxAt(copy.srcX, copy.srcY, copy.width, copy.height)};
  RegionRec visible = miIntersect(wanted.Translated(PositionOf(window)), window.clipList);
  CutToUncovered(window, visible);
  visible.Translate(-PositionOf(window));
  const RegionRec obscured = miIntersect(miSubtract(wanted, visible), window.backStorage->saved);
  if (obscured.Empty()) return std::nullopt;

  ScreenRec& screen = *window.screen;
  const RegionRec copied = miUnion(visible, obscured);
  const Offset corner{copied.Extents().x1, copied.Extents().y1};
  const PixmapRef source =
      screen.CreatePixmap(screen, copied.Extents().Width(), copied.Extents().Height(), window.depth);
  const BorrowedGC plain = GetScratchGC(window.depth, screen);
  if (!source || !plain) return std::nullopt;
  CopyBoxes(window, *source, *plain, visible, {}, -corner);
  CopyBoxes(*drawing.Pixmap(), *source, *plain, obscured, drawing.Shift(), -corner);

  const Offset motion{copy.dstX - copy.srcX, copy.dstY - copy.srcY};
  {
    const base::ScopedValue quiet{gc.graphicsExposures, false};
    CopyBoxes(*source, window, gc, copied, -corner, motion, plane);
  }
  CopyBoxes(*source, *drawing.Pixmap(), drawing.BackingGC(), copied, -corner, motion + drawing.Shift(), plane);

  RegionRec exposed = miSubtract(wanted, copied).Translated(motion);
  exposed &= RegionRec{BoxAt(0, 0, window.width, window.height)};
  const RegionRec onScreen = miIntersect(exposed.Translated(PositionOf(window)), window.clipList);
  screen.PaintWindowBackground(window, onScreen, PaintWhat::Background);
  miBSClearBackingRegion(window, exposed);
  return exposed;
}

// The part of a copy to the backing pixmap whose destination lies within the extents of the backing GC's clip, with
// the source moved alike; nothing when none does. A clip bitmap is not looked into.
std::optional<CopyRec> WithinBackingClip(const GCRec& backing, const CopyRec& copy) {
  const auto* clip = std::get_if<RegionRec>(&backing.clientClip);
  if (!clip) return copy;
  const BoxRec extents = clip->Extents();
  const int x1 = std::max(copy.dstX, extents.x1 + backing.clipOrg.x);
  const int y1 = std::max(copy.dstY, extents.y1 + backing.clipOrg.y);
  const int x2 = std::min(copy.dstX + copy.width, extents.x2 + backing.clipOrg.x);
  const int y2 = std::min(copy.dstY + copy.height, extents.y2 + backing.clipOrg.y);
  if (x1 >= x2 || y1 >= y2) return std::nullopt;
  return CopyRec{copy.srcX + x1 - copy.dstX, copy.srcY + y1 - copy.dstY, x2 - x1, y2 - y1, x1, y1};
}

// A plane of 0 stands for whole pixels.
std::optional<RegionRec> miBSCopyPlane(DrawableRec& source, DrawableRec& window, GCRec& gc, const CopyRec& copy,
                                       Pixel plane) {
  const BackedDrawing drawing{window, gc};
  const auto copyTo = [&](DrawableRec& target, GCRec& with, const CopyRec& moved) {
    return plane != 0 ? with.ops->CopyPlane(source, target, with, moved, plane)
                      : with.ops->CopyArea(source, target, with, moved);
  };

  if (drawing.Pixmap() && &source == &window) {
    if (auto exposed = miBSDoCopy(AsWindow(window), gc, drawing, copy, plane)) {
      return gc.graphicsExposures ? std::move(exposed) : std::nullopt;
    }
  }
  // The pixmap comes first, because the copy in the window may overwrite the source.
  if (drawing.Pixmap()) {
    const Offset shift = drawing.Shift();
    const CopyRec moved{copy.srcX, copy.srcY, copy.width, copy.height, copy.dstX + shift.x, copy.dstY + shift.y};
    if (const std::optional<CopyRec> within = WithinBackingClip(drawing.BackingGC(), moved))
      copyTo(*drawing.Pixmap(), drawing.BackingGC(), *within);
  }
  return copyTo(window, gc, copy);
}

std::optional<RegionRec> miBSCopyArea(DrawableRec& source, DrawableRec& window, GCRec& gc, const CopyRec& copy) {
  return miBSCopyPlane(source, window, gc, copy, 0);
}

}  // namespace

const GCOps miBSGCOps{
    .FillSpans = miBSFillSpans,
    .PutImage = miBSPutImage,
    .CopyArea = miBSCopyArea,
    .CopyPlane = miBSCopyPlane,
    .PolyPoint = miBSDrawPoints<&GCOps::PolyPoint>,
    .Polylines = miBSDrawPoints<&GCOps::Polylines>,
    .PolySegment = miBSDrawList<&GCOps::PolySegment, Segment>,
    .PolyRectangle = miBSDrawList<&GCOps::PolyRectangle, Rect>,
    .PolyArc = miBSDrawList<&GCOps::PolyArc, ArcRec>,
    .FillPolygon = miBSFillPolygon,
    .PolyFillRect = miBSDrawList<&GCOps::PolyFillRect, Rect>,
    .PolyFillArc = miBSDrawList<&GCOps::PolyFillArc, ArcRec>,
    .PolyText8 = miBSDrawText<&GCOps::PolyText8, int, uint8_t>,
    .PolyText16 = miBSDrawText<&GCOps::PolyText16, int, Char2B>,
    .ImageText8 = miBSDrawText<&GCOps::ImageText8, void, uint8_t>,
    .ImageText16 = miBSDrawText<&GCOps::ImageText16, void, Char2B>,
    .PushPixels = miBSPushPixels,
};

}  // namespace xserver
