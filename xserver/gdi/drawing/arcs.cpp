#include "xserver/gdi/drawing/arcs.h"

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/pens.h"
#include "xserver/mi/drawing/figure_ops.h"
#include "xserver/mi/scan/arithmetic.h"

namespace xserver {
namespace {

// Below this average size the scan converter is the faster one.
constexpr int64_t kSmallestGdiFill = 50;
// GDI works out the whole ellipse however little of it is seen, and in arithmetic that a larger one overflows.
constexpr int kLargestGdiEllipse = 8192;

// An arc as GDI takes it: a box, and two points that it runs between counter-clockwise.
struct DeviceArc {
  DeviceArc(const ArcRec& arc, Offset shift)
      : corner(Offset{arc.x, arc.y} + shift),
        opposite(corner + Offset{arc.width, arc.height}),
        start(corner + PointAt(arc, arc.angle1 + std::min(arc.Extent(), 0))),
        end(corner + PointAt(arc, arc.angle1 + std::max(arc.Extent(), 0))) {}

  static Offset PointAt(const ArcRec& arc, int angle) {
    const Offset half{(arc.width + 1) / 2, (arc.height + 1) / 2};
    const double degrees = 1.0 * Modulo(angle, kFullCircle) / kAngleUnitsPerDegree;
    return half + Offset{static_cast<int>(half.x * DegCos(degrees)), static_cast<int>(-half.y * DegSin(degrees))};
  }

  Offset corner;
  Offset opposite;
  Offset start;
  Offset end;
};

// GDI would take a short arc whose ends nearly coincide for a whole ellipse.
bool SuitsGdi(const ArcRec& arc) {
  if (std::max(arc.width, arc.height) > kLargestGdiEllipse) return false;
  const DeviceArc device{arc, {}};
  const Offset gap = device.end - device.start;
  return std::abs(arc.angle2) >= kQuarterCircle || (std::abs(gap.x) >= 2 && std::abs(gap.y) >= 2);
}

bool IsDot(const ArcRec& arc) { return arc.width == 1 && arc.height == 1; }

bool IsTiny(const ArcRec& arc) { return arc.width <= 1 && arc.height <= 1; }

void FillDot(DrawableRec& drawable, GCRec& gc, const ArcRec& arc) {
  const Span pixel{drawable.x + arc.x, drawable.y + arc.y, 1};
  gc.ops->FillSpans(drawable, gc, {&pixel, 1}, true);
}

// The passes of the GC's solid colour, worked out for the first dot of a request. With a full plane mask there is one.
struct DotPasses {
  bool known = false;
  Passes passes;
};

// False when the request has to end: no pass, or no brush or DC.
bool DrawDot(DrawableRec& drawable, GCRec& gc, const ArcRec& arc, DotPasses& dot) {
  if (!dot.known) {
    dot.known = true;
    dot.passes = gdiPlanemaskBrushes(drawable, Paint::Of(gc));
    if (!PassBrushesMade(gc, dot.passes)) dot.passes = {};
  }
  if (dot.passes.empty()) return false;
  const DrawableDC dc{drawable, gc};
  if (!dc) return false;
  const BoxRec pixel = BoxAt(drawable.x + arc.x, drawable.y + arc.y, 1, 1);
  for (const Pass& pass : dot.passes) {
    if (!UsesSource(pass.function)) {
      dc->SelectBrush(Stock<NULL_BRUSH>());
    } else if (!SelectPassBrush(dc, gc, pass)) {
      return false;
    }
    dc.PatBlt(pixel, RopsOf(pass.function).pattern);
  }
  return true;
}

// False when a pen could not be had.
bool StrokeArc(const DrawableDC& dc, GCRec& gc, const ArcRec& arc) {
  const HDC handle = dc.Handle();
  const DeviceArc at{arc, dc.FromDrawable()};
  const int cap = gc.capStyle == CapStyle::NotLast ? 0 : 1;
  const bool ellipse = arc.angle1 == 0 && std::abs(arc.angle2) == kFullCircle && SettingOn(Setting::GdiWholeEllipses);
  return StrokeWithPen(dc, gc, gc.lineWidth <= 1 ? PS_COSMETIC : PS_GEOMETRIC, [&] {
    if (arc.width == 0 || arc.height == 0) {
      MoveToEx(handle, at.corner.x, at.corner.y, nullptr);
      LineTo(handle, at.opposite.x + (arc.width == 0 ? 0 : cap), at.opposite.y + (arc.width == 0 ? cap : 0));
    } else if (ellipse) {
      dc->SelectBrush(Stock<NULL_BRUSH>());
      Ellipse(handle, at.corner.x, at.corner.y, at.opposite.x, at.opposite.y);
    } else {
      Arc(handle, at.corner.x, at.corner.y, at.opposite.x, at.opposite.y, at.start.x, at.start.y, at.end.x, at.end.y);
    }
  });
}

// Without a pen GDI fills one pixel less each way. False when a brush cannot be selected.
bool FillArc(const DrawableDC& dc, GCRec& gc, const ArcRec& arc, const Passes& passes) {
  const DeviceArc at{arc, dc.FromDrawable()};
  const Offset beyond = at.opposite + Offset{1, 1};
  dc->SelectPen(Stock<NULL_PEN>());
  for (const Pass& pass : passes) {
    if (!SelectPassBrush(dc, gc, {GX::Copy, pass.color})) return false;
    dc->SetMix(RopsOf(pass.function).mix);
    if (arc.IsWhole()) {
      Ellipse(dc.Handle(), at.corner.x, at.corner.y, beyond.x, beyond.y);
      continue;
    }
    const auto shape = gc.arcMode == ArcMode::PieSlice ? Pie : Chord;
    shape(dc.Handle(), at.corner.x, at.corner.y, beyond.x, beyond.y, at.start.x, at.start.y, at.end.x, at.end.y);
  }
  return true;
}

// An arc too small to have an inside still shows the pixels of its stroke. A tile or stipple fills them as spans; in a
// solid fill the pen of gdiPolyArc draws them.
void FillTinyArc(DrawableRec& drawable, GCRec& gc, const ArcRec& arc) {
  if (IsDot(arc)) return FillDot(drawable, gc, arc);
  const int cap = gc.capStyle == CapStyle::NotLast ? 0 : 1;
  const int left = drawable.x + arc.x;
  const int top = drawable.y + arc.y;
  std::vector<Span> spans;
  if (arc.width == 0) {
    for (int row = 0; row < arc.height + cap; ++row) spans.push_back({left, top + row, 1});
  } else {
    spans.push_back({left, top, arc.width + cap});
  }
  if (!spans.empty()) gc.ops->FillSpans(drawable, gc, spans, true);
}

// The passes are worked out once; with none, or a brush that cannot be made, nothing is drawn.
void gdiFillArcs(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  const Passes passes = gdiPlanemaskBrushes(drawable, Paint::Of(gc));
  if (passes.empty() || !PassBrushesMade(gc, passes)) return;
  for (const ArcRec& arc : arcs) {
    if (!SuitsGdi(arc)) {
      miPolyFillArc(drawable, gc, {&arc, 1});
    } else if (const DrawableDC dc{drawable, gc}; !dc || !FillArc(dc, gc, arc, passes)) {
      return;  // what cannot be drawn now cannot be drawn for the arcs after it either
    }
  }
}

bool gdiUseGdiFill(const GCRec& gc, std::span<const ArcRec> arcs) {
  if (!SettingOn(Setting::GdiLines) || gc.fillStyle != FillStyle::Solid) return false;
  if (gc.depth == 1 && gc.alu != GX::Copy) return false;
  int64_t sizes = 0;
  int64_t elongation = 0;
  for (const ArcRec& arc : arcs) {
    sizes += std::max(arc.width, arc.height);
    elongation += arc.width - arc.height;
  }
  if (sizes / std::ssize(arcs) < kSmallestGdiFill) return false;
  if (!std::ranges::all_of(arcs, &ArcRec::IsWhole)) return SettingOn(Setting::GdiPartialArcs);
  return SettingOn(elongation == 0 ? Setting::GdiCircles : Setting::GdiEllipses);
}

// Three dashed arcs of width 4 that are straight lines: two horizontal, of 50 and 20 pixels, and a vertical one of
// 60. Clients draw them as a figure of their own, which is drawn here as the dashes that they make with round caps.
constexpr int kFigureLineWidth = 4;
constexpr ArcRec kFigureArcs[] = {{0, 0, 50, 0, 11520, 11520}, {0, 0, 0, 60, 5760, 11520}, {0, 0, 20, 0, 11520, 11520}};

bool IsFigureArc(const ArcRec& arc, const ArcRec& shape) {
  return arc.width == shape.width && arc.height == shape.height && arc.angle1 == shape.angle1 &&
         arc.angle2 == shape.angle2;
}

bool IsDashedFigure(const GCRec& gc, std::span<const ArcRec> arcs) {
  if (arcs.size() != std::size(kFigureArcs) || gc.lineWidth != kFigureLineWidth) return false;
  if (gc.lineStyle != LineStyle::OnOffDash) return false;
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (!IsFigureArc(arcs[i], kFigureArcs[i])) return false;
  }
  return true;
}

// Each dash is a rectangle with a round cap of spans at either end.
void DrawDashedFigure(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  constexpr int kHalfWidth = kFigureLineWidth / 2;
  constexpr int kDashLength = 15;
  constexpr int kSecondDash = 28;
  const Offset first{arcs[0].x, arcs[0].y - kHalfWidth};
  const Offset second{first.x + kSecondDash, first.y};
  const Offset third{arcs[2].x, arcs[2].y - kHalfWidth};
  const int vx = arcs[1].x - kHalfWidth;
  const int vy = arcs[1].y;
  auto rect = [](int x, int y, int width, int height) {
    return Rect{ClampCoordinate(x), ClampCoordinate(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  };
  const Rect rects[] = {
      rect(first.x, first.y, kDashLength, kFigureLineWidth), rect(second.x, second.y, kDashLength, kFigureLineWidth),
      rect(vx, vy + 6, kFigureLineWidth, kDashLength), rect(vx, vy + 34, kFigureLineWidth, kDashLength),
      rect(third.x, third.y, kDashLength, kFigureLineWidth)};
  gc.ops->PolyFillRect(drawable, gc, std::span{rects});

  std::vector<Span> spans;
  for (const Offset dash : {first, second, third}) {
    const Span caps[] = {{dash.x - 1, dash.y + 1, 1},           {dash.x - 2, dash.y + 2, 2},
                         {dash.x - 1, dash.y + 3, 1},           {dash.x + kDashLength, dash.y + 1, 1},
                         {dash.x + kDashLength, dash.y + 2, 1}, {dash.x + kDashLength, dash.y + 3, 1}};
    spans.insert(spans.end(), std::begin(caps), std::end(caps));
  }
  const Span verticalCaps[] = {{vx + 2, vy + 4, 1},  {vx + 1, vy + 5, 3},  {vx + 1, vy + 21, 3},
                               {vx + 2, vy + 32, 1}, {vx + 1, vy + 33, 3}, {vx + 1, vy + 49, 3}};
  spans.insert(spans.end(), std::begin(verticalCaps), std::end(verticalCaps));
  for (Span& span : spans) {
    span.x += drawable.x;
    span.y += drawable.y;
  }
  gc.ops->FillSpans(drawable, gc, spans, false);
}

}  // namespace

void gdiPolyArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  DotPasses dot;
  for (const ArcRec& arc : arcs) {
    if (IsDot(arc)) {
      if (!DrawDot(drawable, gc, arc, dot)) return;
    } else if (arc.width != 0 && arc.height != 0 && !SuitsGdi(arc)) {
      miPolyArc(drawable, gc, {&arc, 1});
    } else if (const DrawableDC dc{drawable, gc}) {
      if (!StrokeArc(dc, gc, arc)) return;
    } else {
      return;
    }
  }
}

void gdiPolyArcSpecial(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  if (IsDashedFigure(gc, arcs)) return DrawDashedFigure(drawable, gc, arcs);
  if (arcs.size() != 1) return miPolyArc(drawable, gc, arcs);
  // Equal angles make a straight line of a flat arc only; a round one keeps its curve.
  const ArcRec& only = arcs.front();
  const bool flat = only.width == 0 || only.height == 0;
  if (!(only.width == 0 && only.height == 0) && !(flat && only.angle1 == only.angle2)) {
    return miPolyArc(drawable, gc, arcs);
  }
  const Segment line{only.x, only.y, ClampCoordinate(only.x + only.width), ClampCoordinate(only.y + only.height)};
  gc.ops->PolySegment(drawable, gc, {&line, 1});
}

// Runs of arcs too small to have an inside alternate with runs of larger ones.
void gdiPolyFillArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs) {
  for (auto tiny = std::ranges::find_if(arcs, IsTiny); tiny != arcs.end(); tiny = std::ranges::find_if(arcs, IsTiny)) {
    miPolyFillArc(drawable, gc, {arcs.begin(), tiny});
    const auto larger = std::find_if_not(tiny, arcs.end(), IsTiny);
    const std::span<const ArcRec> run{tiny, larger};
    if (FillsSolidly(gc)) {
      gdiPolyArc(drawable, gc, run);
    } else {
      for (const ArcRec& arc : run) FillTinyArc(drawable, gc, arc);
    }
    arcs = {larger, arcs.end()};
  }
  if (arcs.empty()) return;
  (gdiUseGdiFill(gc, arcs) ? gdiFillArcs : miPolyFillArc)(drawable, gc, arcs);
}

}  // namespace xserver
