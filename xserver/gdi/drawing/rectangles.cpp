/*
 * Fills rectangles with blits, and draws outlines by one of three routes: the GC's Polylines, a
 * Windows pen, or filled sides that go back through the GC's PolyFillRect. Behind a setting, long
 * lists are first searched for patterns: a diagonal staircase of filled squares becomes one
 * polygon, and a list that repeats itself is cut to the part that counts. The fills that remain
 * are cut to the extents of the GC's clip, and a solid fill finishes its passes on one box before
 * it goes on to the next.
 */
#include "xserver/gdi/drawing/rectangles.h"

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/pens.h"
#include "xserver/gdi/drawing/polygons.h"
#include "xserver/gdi/gc/operation_tables.h"
#include "xserver/mi/drawing/figure_ops.h"

namespace xserver {
namespace {

// The shortcuts are looked for in lists longer than this, of rectangles at least this wide.
constexpr size_t kLongestPlainList = 20;
constexpr int kNarrowestRepeated = 51;
constexpr size_t kFewestOutlinesInOneCall = 26;

// Clamps instead of wrapping, because a corner computed as int can lie outside the range of a
// Point.
Point PointAt(int x, int y) { return {ClampCoordinate(x), ClampCoordinate(y)}; }

// Shortens a list that repeats itself to the part that has the same effect.
std::span<const Rect> gdiSkipRepeatedRects(std::span<const Rect> rects, GX function) {
  if (rects.size() <= kLongestPlainList || rects.front().width < kNarrowestRepeated) return rects;
  if (RepetitionShows(function) && function != GX::Xor) return rects;
  const auto sameSize = [&](const Rect& rect) {
    return rect.width == rects[0].width && rect.height == rects[0].height;
  };
  // The period is the distance to the next copy of the first rectangle, or the whole size when
  // there is none. In that case the comparison below has nothing to compare and succeeds, and the
  // full list comes back.
  const auto period = static_cast<size_t>(std::find(rects.begin() + 1, rects.end(), rects.front()) - rects.begin());
  if (!std::ranges::all_of(rects, sameSize) || !std::equal(rects.begin() + period, rects.end(), rects.begin())) {
    return rects;
  }
  if (function != GX::Xor) return rects.first(period);

  // What is drawn an even number of times cancels out.
  const size_t rest = rects.size() % period;
  // With a period of 10, a list of 25 draws its first 5 rectangles three times and the next 5
  // twice, so the first 5 remain. A list of 35 draws them four and three times, so the second 5
  // remain. The result is empty when everything cancels, as for 40 copies of one rectangle.
  return rects.size() / period % 2 == 0 ? rects.first(rest) : rects.subspan(rest, period - rest);
}

// Squares that step down a diagonal become one hexagon.
bool gdiFillStaircase(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  // Neighbouring squares overlap. These three functions give the same pixel however often they are
  // applied, so filling the joint shape once is enough.
  if (rects.size() <= kLongestPlainList || (gc.alu != GX::Copy && gc.alu != GX::Clear && gc.alu != GX::Set))
    return false;
  if (gc.fillStyle == FillStyle::Tiled && !CoversAllPlanes(gc)) return false;
  const int x = rects.front().x;
  const int y = rects.front().y;
  const int side = rects.front().width;
  int step = -1;
  for (const Rect& rect : rects) {
    ++step;
    if (rect.x != x + step || rect.y != y + step || rect.width != side || rect.height != side) return false;
  }
  // Beyond this limit PointAt would clamp some corners and bend the hexagon out of shape.
  if (std::max(x, y) + side + step > kMaxCoordinate) return false;

  // For 21 squares of side 10 from (0, 0), step ends at 20 and the corners are (0, 0), (10, 0),
  // (30, 20), (30, 30), (20, 30) and (0, 10).
  const Point corners[] = {PointAt(x, y),
                           PointAt(x + side, y),
                           PointAt(x + side + step, y + step),
                           PointAt(x + side + step, y + side + step),
                           PointAt(x + step, y + side + step),
                           PointAt(x, y + side)};
  gdiFillPolygon(drawable, gc, PolyShape::Complex, CoordMode::Origin, corners);
  return true;
}

void OutlineAsPolylines(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  for (const Rect& rect : rects) {
    const Point start{rect.x, rect.y};
    const Point end = PointAt(rect.x + rect.width, rect.y + rect.height);
    // The first corner is repeated at the end to close the path.
    const Point outline[] = {start, {end.x, start.y}, end, {start.x, end.y}, start};
    gc.ops->Polylines(drawable, gc, CoordMode::Origin, std::span{outline});
  }
}

// One call outlines the whole list, once for each pen. The null brush keeps the interiors
// untouched, and the polygons close themselves, so four corners do for each.
void gdiRectsToPolygons(const DrawableDC& dc, GCRec& gc, std::span<const Rect> rects) {
  std::vector<POINT> corners;
  for (const Rect& rect : rects) {
    const Offset start = Offset{rect.x, rect.y} + dc.FromDrawable();
    const Offset end = start + Offset{rect.width, rect.height};
    corners.insert(corners.end(), {DevicePoint(start), {end.x, start.y}, DevicePoint(end), {start.x, end.y}});
  }
  const std::vector<INT> lengths(rects.size(), 4);
  dc->SelectBrush(Stock<NULL_BRUSH>());
  DrawWithPen(dc, gc, {}, gc.fgPixel,
              [&] { PolyPolygon(dc.Handle(), corners.data(), lengths.data(), static_cast<int>(lengths.size())); });
}

void gdiPolyRectangleThin(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  if (rects.size() >= kFewestOutlinesInOneCall) return gdiRectsToPolygons(dc, gc, rects);

  for (const Rect& rect : rects) {
    if (rect.width == 0 && rect.height == 0) continue;
    // So small an outline has no interior, so it equals a filled box: width 1 and height 5 cover 2
    // by 6 pixels.
    if (rect.width < 2 || rect.height < 2) {
      const BoxRec solid = BoxAt(drawable.x + rect.x, drawable.y + rect.y, rect.width + 1, rect.height + 1);
      FillBoxes(dc, gc, {&solid, 1});
      continue;
    }
    const Offset start = Offset{rect.x, rect.y} + dc.FromDrawable();
    // Selected anew for each rectangle, so that it does not matter which brush FillBoxes has left
    // in the device context.
    dc->SelectBrush(Stock<NULL_BRUSH>());
    // Rectangle leaves out the right and bottom edges of its box, hence the added 1.
    DrawWithPen(dc, gc, {}, gc.fgPixel,
                [&] { Rectangle(dc.Handle(), start.x, start.y, start.x + rect.width + 1, start.y + rect.height + 1); });
  }
}

void AddSide(std::vector<Rect>& sides, int x, int y, int width, int height) {
  sides.push_back(RectOf(BoxAt(x, y, width, height)));
}

// The filled rectangles of a one-pixel outline, without overlap: the top and bottom edges without their last pixel,
// the left edge between them, and the whole right edge.
void AddThinOutlineSides(std::vector<Rect>& sides, const Rect& rect) {
  // A pixel painted twice would come out wrong under a function such as Xor. For 10 by 5 at (0, 0)
  // the sides hold 10, 10, 4 and 6 pixels, which are the 30 of an 11 by 6 outline.
  if (rect.width < 2 || rect.height < 2) return AddSide(sides, rect.x, rect.y, rect.width + 1, rect.height + 1);
  AddSide(sides, rect.x, rect.y, rect.width, 1);
  AddSide(sides, rect.x, rect.y + rect.height, rect.width, 1);
  AddSide(sides, rect.x, rect.y + 1, 1, rect.height - 1);
  AddSide(sides, rect.x + rect.width, rect.y, 1, rect.height + 1);
}

// The filled rectangles that make up a mitred outline of a wide line, without overlap.
void AddWideOutlineSides(std::vector<Rect>& sides, const Rect& rect, int lineWidth) {
  // For a line width of 5 and a rectangle of 20 by 10 at (0, 0), the top covers rows -2 to 2, the
  // bottom rows 8 to 12, and the left and right sides rows 3 to 7 between them.
  const int left = rect.x - lineWidth / 2;
  const int top = rect.y - lineWidth / 2;
  const int inner = rect.y + (lineWidth - lineWidth / 2);
  // Opposite sides would overlap here, so one box covers the lot. A rectangle without height or
  // width is a plain line, not lengthened at its ends; the caller has already dealt with one that
  // has neither.
  if (rect.width < lineWidth || rect.height < lineWidth) {
    if (rect.height == 0) return AddSide(sides, rect.x, top, rect.width, lineWidth);
    if (rect.width == 0) return AddSide(sides, left, rect.y, lineWidth, rect.height);
    return AddSide(sides, left, top, rect.width + lineWidth, rect.height + lineWidth);
  }
  AddSide(sides, left, top, rect.width + lineWidth, lineWidth);
  AddSide(sides, left, top + rect.height, rect.width + lineWidth, lineWidth);
  AddSide(sides, left, inner, lineWidth, rect.height - lineWidth);
  AddSide(sides, left + rect.width, inner, lineWidth, rect.height - lineWidth);
}

// A wide outline of no size with round caps is the dot that a segment of no length makes.
void gdiZeroRectangle(DrawableRec& drawable, GCRec& gc, const Rect& rect) {
  const Segment dot{rect.x, rect.y, rect.x, rect.y};
  gc.ops->PolySegment(drawable, gc, {&dot, 1});
}

void OutlineAsFilledSides(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  std::vector<Rect> sides;
  for (const Rect& rect : rects) {
    if (rect.width == 0 && rect.height == 0) {
      if (gc.lineWidth > 1 && gc.capStyle == CapStyle::Round) gdiZeroRectangle(drawable, gc, rect);
    } else if (gc.lineWidth <= 1) {
      AddThinOutlineSides(sides, rect);
    } else {
      AddWideOutlineSides(sides, rect, gc.lineWidth);
    }
  }
  // The sides of the whole list go out in one call, after any dots, which were drawn during the
  // loop.
  gc.ops->PolyFillRect(drawable, gc, sides);
}

// Two passes are made rectangle by rectangle, the first brush selected again after the second.
void FillSolidRects(const DrawableDC& dc, GCRec& gc, std::span<const BoxRec> boxes) {
  const Passes passes = gdiPlanemaskBrushes(dc.Drawable(), Paint::Of(gc));
  // Checking the brushes first avoids stopping between two passes for want of one.
  if (passes.empty() || !PassBrushesMade(gc, passes)) return;
  const Pass& first = *passes.begin();
  if (!SelectPassBrush(dc, gc, first)) return;
  if (passes.end() - passes.begin() == 1) {
    for (const BoxRec& box : boxes) dc.PatBlt(box, RopsOf(first.function).pattern);
    return;
  }
  // Finishing both passes on a box before the next makes overlapping rectangles combine as if
  // drawn one after the other.
  const Pass& second = passes.begin()[1];
  for (const BoxRec& box : boxes) {
    dc.PatBlt(box, RopsOf(first.function).pattern);
    if (!SelectPassBrush(dc, gc, second)) return;
    dc.PatBlt(box, RopsOf(second.function).pattern);
    if (!SelectPassBrush(dc, gc, first)) return;
  }
}

}  // namespace

void gdiPolyFillRect(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  // The shortcuts see the list as the client gave it, since clipping could hide equal sizes and
  // regular steps.
  if (SettingOn(Setting::RepeatedRectangleShortcuts)) {
    if (gdiFillStaircase(drawable, gc, rects)) return;
    rects = gdiSkipRepeatedRects(rects, gc.alu);
  }
  const DrawableDC dc{drawable, gc};
  if (!dc) return;
  if (rects.size() == 1) gdiNoteWindowDrawing(drawable, gc, rects[0].x, rects[0].y, rects[0].width, rects[0].height);

  std::vector<BoxRec> boxes;
  boxes.reserve(rects.size());
  const BoxRec bounds = ClipExtents(gc);
  for (const Rect& rect : rects) {
    const BoxRec box = IntersectBoxes(BoxAt(drawable.x + rect.x, drawable.y + rect.y, rect.width, rect.height), bounds);
    if (box.HasArea()) boxes.push_back(box);
  }
  if (boxes.empty()) return;
  if (FillsSolidly(gc)) return FillSolidRects(dc, gc, boxes);
  // An expanded pattern reaches from the first rectangle to the last.
  const Offset reach = Offset{boxes.back().x2, boxes.back().y2} - CornerOf(boxes.front());
  FillBoxes(dc, gc, boxes, reach);
}

void gdiPolyRectangle(DrawableRec& drawable, GCRec& gc, std::span<const Rect> rects) {
  // Thin lines have no visible joins, so the join style matters only for the others.
  const bool thin = gc.lineWidth == 0 || (gc.lineWidth == 1 && WidthOneIsThin());
  const bool solid = gc.lineStyle == LineStyle::Solid && gc.fillStyle == FillStyle::Solid;
  if (!solid || (gc.joinStyle != JoinStyle::Miter && !thin)) return OutlineAsPolylines(drawable, gc, rects);

  if (SettingOn(Setting::RepeatedRectangleShortcuts)) rects = gdiSkipRepeatedRects(rects, gc.alu);
  // With a partial plane mask even a thin outline is drawn as filled sides.
  if (gc.lineWidth <= 1 && CoversAllPlanes(gc)) return gdiPolyRectangleThin(drawable, gc, rects);
  OutlineAsFilledSides(drawable, gc, rects);
}

}  // namespace xserver
