#include "xserver/gdi/drawing/spans.h"

#include <limits>
#include <new>

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/pens.h"
#include "xserver/gdi/gc/gc_private.h"

namespace xserver {
namespace {

constexpr size_t kFewestSpansAsLines = 3;

// Joins each span to an equal one in the row next to it. Looking two boxes back catches both sides of an outline.
std::vector<BoxRec> JoinSpans(std::span<const Span> spans, const BoxRec& bounds) {
  constexpr size_t kLookBack = 2;
  std::vector<BoxRec> boxes;
  boxes.reserve(spans.size());
  for (const Span& span : spans) {
    const BoxRec row = IntersectBoxes(BoxAt(span.x, span.y, span.width, 1), bounds);
    if (!row.HasArea()) continue;
    const auto recent = std::span{boxes}.last(std::min(boxes.size(), kLookBack));
    const auto neighbour = std::ranges::find_if(recent, [&](const BoxRec& box) {
      return box.x1 == row.x1 && box.x2 == row.x2 && (box.y2 == row.y1 || box.y1 == row.y2);
    });
    if (neighbour == recent.end()) {
      boxes.push_back(row);
    } else {
      *neighbour = BoundingBox(*neighbour, row);
    }
  }
  return boxes;
}

// `gdiSpanExtent`: from the leftmost start of a span to the rightmost end of one.
int gdiSpanExtent(std::span<const Span> spans) {
  int64_t left = std::numeric_limits<int64_t>::max();
  int64_t right = std::numeric_limits<int64_t>::min();
  for (const Span& span : spans) {
    left = std::min<int64_t>(left, span.x);
    right = std::max<int64_t>(right, int64_t{span.x} + span.width);
  }
  return spans.empty() ? 0 : static_cast<int>(std::min<int64_t>(right - left, std::numeric_limits<int>::max()));
}

bool DrawnAsLines(const GCRec& gc, size_t count) {
  if (count < kFewestSpansAsLines || !FillsSolidly(gc)) return false;
  return CoversAllPlanes(gc) ? SettingOn(Setting::SpansAsLines)
                             : gc.alu == GX::Copy && SettingOn(Setting::MaskedSpansAsLines);
}

// Spans joined into blocks, one `PatBlt` for each block and pass.
void gdiSolidSpansPatBlt(const DrawableDC& dc, GCRec& gc, std::span<const Span> spans) {
  FillSolid(dc, gc, gdiPlanemaskBrushes(dc.Drawable(), Paint::Of(gc)), JoinSpans(spans, ClipExtents(gc)));
}

// A pen leaves out the last point of a line, so it draws exactly the span. Nothing is drawn when there is no room for
// the lines.
void gdiSolidSpansAsLines(const DrawableDC& dc, GCRec& gc, std::span<const Span> spans) {
  std::vector<POINT> ends;
  try {
    ends.reserve(2 * spans.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (const Span& span : spans) {
    if (span.width <= 0) continue;
    ends.push_back(DevicePoint(Offset{span.x, span.y} + dc.FromScreen()));
    ends.push_back({ends.back().x + span.width, ends.back().y});
  }
  DrawWithPen(dc, gc, {}, gc.fgPixel, [&] { DrawSegments(dc, ends); });
}

}  // namespace

void gdiFillSpans(DrawableRec& drawable, GCRec& gc, std::span<const Span> spans, bool /*sorted*/) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  if (DrawnAsLines(gc, spans.size())) return gdiSolidSpansAsLines(dc, gc, spans);
  if (FillsSolidly(gc)) return gdiSolidSpansPatBlt(dc, gc, spans);
  // A pattern that has to be expanded is copied as wide as the spans reach and as high as there are spans.
  const Offset copySize{gdiSpanExtent(spans), static_cast<int>(spans.size())};
  FillSpanBoxes(dc, gc, JoinSpans(spans, ClipExtents(gc)), copySize);
}

}  // namespace xserver
