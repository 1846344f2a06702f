#include "xserver/mi/drawing/figure_ops.h"

#include "xserver/core/gc/graphics_context.h"
#include "xserver/core/resources/resources.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// Tiles and opaque stipples look the same in both kinds of dash.
bool BackgroundDashesDiffer(const GCRec& gc) {
  return gc.fillStyle == FillStyle::Solid || gc.fillStyle == FillStyle::Stippled;
}

// Paints the background ink by lending the GC its background as the foreground.
class GCPainter : public SpanPainter {
 public:
  GCPainter(DrawableRec& drawable, GCRec& gc)
      : SpanPainter(BoxAt(0, 0, drawable.width, drawable.height)),
        drawable_(drawable),
        gc_(gc),
        foreground_(gc.fgPixel) {}
  ~GCPainter() override { Use(Ink::Foreground); }

  void PaintSpans(Ink ink, std::span<const Span> spans, SpanOrder order) override {
    Use(ink);
    if (gc_.miTranslate && (drawable_.x != 0 || drawable_.y != 0)) {
      moved_.clear();
      for (const Span& span : spans) moved_.push_back({span.x + drawable_.x, span.y + drawable_.y, span.width});
      spans = moved_;
    }
    gc_.ops->FillSpans(drawable_, gc_, spans, order == SpanOrder::ByRow);
  }

  // Solid pixels go as points, patterned ones as spans.
  void PaintPixel(Ink ink, Offset point) override {
    if (gc_.fillStyle != FillStyle::Solid) return SpanPainter::PaintPixel(ink, point);
    Use(ink);
    const Point pixel{static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y)};
    gc_.ops->PolyPoint(drawable_, gc_, CoordMode::Origin, {&pixel, 1});
  }

  void PaintBox(Ink ink, const BoxRec& box) override {
    Use(ink);
    const Rect rect = RectOf(box);
    gc_.ops->PolyFillRect(drawable_, gc_, {&rect, 1});
  }

 private:
  void Use(Ink ink) {
    const Pixel pixel = ink == Ink::Background && BackgroundDashesDiffer(gc_) ? gc_.bgPixel : foreground_;
    if (pixel == gc_.fgPixel) return;
    ChangeGC(gc_, GCMask::Foreground, {pixel});
    ValidateGC(drawable_, gc_);
  }

  DrawableRec& drawable_;
  GCRec& gc_;
  Pixel foreground_;
  std::vector<Span> moved_;
};

// The tables that arc outlines keep from request to request belong to the server, so that they go with its
// resources at the end of a generation. The type is made when the cache first fills.
struct ArcCacheOwner {
  ResourceType<ArcCacheOwner> type;
};
ArcCacheOwner arcCacheOwner;

void DeleteArcCache(ArcCacheOwner& owner, XID id) {
  FreeArcSpanCache();
  if (id != kNone) owner.type = {};
}

void OwnArcCache() {
  if (arcCacheOwner.type.word != 0 || ArcSpanCacheIsEmpty()) return;
  arcCacheOwner.type = CreateNewResourceType(DeleteArcCache);
  if (arcCacheOwner.type.word != 0) AddResource(FakeClientID(0), arcCacheOwner.type, &arcCacheOwner);
}

Stroke StrokeOf(const GCRec& gc) {
  return {gc.lineWidth, gc.lineStyle, gc.capStyle, gc.joinStyle, gc.dash, gc.dashOffset, RepetitionShows(gc.alu)};
}

}  // namespace

void miFillPolygon(DrawableRec& drawable, GCRec& gc, PolyShape shape, CoordMode mode, std::span<const Point> points) {
  GCPainter painter{drawable, gc};
  ScanPolygon(painter, AbsolutePoints(mode, points), shape, gc.fillRule);
}

void miThinLine(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  // The drawable's pixels, as far as a span's 16-bit coordinates reach on the screen.
  const int originX = gc.miTranslate ? drawable.x : 0;
  const int originY = gc.miTranslate ? drawable.y : 0;
  const ClipBox box{0, 0, std::min(drawable.width - 1, kMaxCoordinate - originX),
                    std::min(drawable.height - 1, kMaxCoordinate - originY)};
  GCPainter painter{drawable, gc};
  ScanThinLine(painter, AbsolutePoints(mode, points), gc.capStyle, box);
}

void miWideLine(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  Stroke stroke = StrokeOf(gc);
  stroke.width = std::max(stroke.width, 1);
  GCPainter painter{drawable, gc};
  ScanWideLine(painter, AbsolutePoints(mode, points), stroke);
}

void miWideDash(DrawableRec& drawable, GCRec& gc, CoordMode mode, std::span<const Point> points) {
  const bool looksSolid = gc.lineStyle == LineStyle::DoubleDash && !BackgroundDashesDiffer(gc);
  if (looksSolid) return miWideLine(drawable, gc, mode, points);
  GCPainter painter{drawable, gc};
  ScanDashedLine(painter, AbsolutePoints(mode, points), StrokeOf(gc));
}

void miPolyArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  GCPainter painter{drawable, gc};
  ScanArcOutlines(painter, arcs, StrokeOf(gc));
  OwnArcCache();
}

void miPolyFillArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  GCPainter painter{drawable, gc};
  ScanFilledArcs(painter, arcs, gc.arcMode);
}

}  // namespace xserver
