/*
 * Chooses the drawing procedures of a GC from its line and fill style, raster function, plane mask
 * and the current settings. A GC with solid lines and solid fill, when GDI may draw lines, is
 * pointed at one of two constant tables. Any other GC gets a table of its own in its GdiGCPriv,
 * which starts as a copy of the general one and then has its line, arc and polygon entries decided
 * separately. The settings consulted are also packed into one byte, which validation stores and
 * compares, so that a changed setting leads to a new choice.
 */
#include "xserver/gdi/gc/operation_tables.h"

#include "xserver/core/settings/settings.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/drawing/arcs.h"
#include "xserver/gdi/drawing/copies.h"
#include "xserver/gdi/drawing/fills.h"
#include "xserver/gdi/drawing/lines.h"
#include "xserver/gdi/drawing/masks.h"
#include "xserver/gdi/drawing/points.h"
#include "xserver/gdi/drawing/polygons.h"
#include "xserver/gdi/drawing/rectangles.h"
#include "xserver/gdi/drawing/spans.h"
#include "xserver/gdi/gc/gc_private.h"
#include "xserver/gdi/images/images.h"
#include "xserver/gdi/text/text.h"
#include "xserver/mi/drawing/figure_ops.h"

namespace xserver {
namespace {

constexpr GCOps kGeneralOps{
    .FillSpans = gdiFillSpans,
    .PutImage = gdiPutImage,
    .CopyArea = gdiCopyArea,
    .CopyPlane = gdiCopyPlane,
    .PolyPoint = gdiPolyPoint,
    .Polylines = miThinLine,
    .PolySegment = gdiPolySegmentAsLines,
    .PolyRectangle = gdiPolyRectangle,
    .PolyArc = gdiPolyArc,
    .FillPolygon = miFillPolygon,
    .PolyFillRect = gdiPolyFillRect,
    .PolyFillArc = gdiPolyFillArc,
    .PolyText8 = gdiPolyText8,
    .PolyText16 = gdiPolyText16,
    .ImageText8 = gdiImageText8,
    .ImageText16 = gdiImageText16,
    .PushPixels = gdiPushPixels,
};

constexpr GCOps SolidOps(decltype(GCOps::Polylines) lines, decltype(GCOps::PolySegment) segments,
                         decltype(GCOps::PolyArc) arcs) {
  GCOps ops = kGeneralOps;
  ops.Polylines = lines;
  ops.PolySegment = segments;
  ops.PolyArc = arcs;
  ops.FillPolygon = gdiFillPolygon;
  return ops;
}

// Shared by the GCs that draw solid lines with pens.
constexpr GCOps kSolidOps = SolidOps(gdiPolylines, gdiPolySegment, gdiPolyArc);
constexpr GCOps kSolidPlanemaskOps = SolidOps(gdiPolylinesPlanemask, gdiPolySegmentPlanemask, miPolyArc);

bool PensArePossible(const GCRec& gc) {
  if (gc.fillStyle != FillStyle::Solid || !SettingOn(Setting::GdiLines)) return false;
  return !OnWindows95() || (gc.joinStyle == JoinStyle::Miter && gc.capStyle <= CapStyle::Butt);
}

void ChooseLines(GCRec& gc, GCOps& ops) {
  const bool dashed = gc.lineStyle != LineStyle::Solid;
  const bool pens = PensArePossible(gc);
  // With a partial plane mask, pens are used only for a plain copy. Dashed lines wider than 1
  // never take this way: at width 3 a solid line can return here, while a dashed one goes on to
  // miWideDash.
  if (pens && !(dashed && gc.lineWidth > 1) && (CoversAllPlanes(gc) || gc.alu == GX::Copy)) {
    ops.Polylines = CoversAllPlanes(gc) ? gdiPolylines : gdiPolylinesPlanemask;
    ops.PolySegment = CoversAllPlanes(gc) ? gdiPolySegment : gdiPolySegmentPlanemask;
    return;
  }
  // Width 0 becomes 1 here, so miWideDash gets a width of at least 1. This has to come before the
  // thin-line case, which would turn a dashed line of width 1 into width 0.
  if (pens && dashed) {
    gc.lineWidth = std::max<uint16_t>(gc.lineWidth, 1);
  } else if (gc.lineWidth == 1 && WidthOneIsThin()) {
    gc.lineWidth = 0;
  }
  // A solid line whose width is 0 by now, including a 1 just changed to 0, keeps the miThinLine
  // entry of the general table.
  if (dashed) {
    ops.Polylines = miWideDash;
  } else if (gc.lineWidth != 0) {
    ops.Polylines = miWideLine;
  }
}

auto ChooseArcs(const GCRec& gc) {
  const bool penFits = SettingOn(Setting::GdiLines) || gc.lineWidth == 0 || (gc.lineWidth == 1 && WidthOneIsThin());
  if (penFits && CoversAllPlanes(gc) && gc.fillStyle == FillStyle::Solid) return gdiPolyArc;
  return gc.capStyle == CapStyle::Round ? gdiPolyArcSpecial : miPolyArc;
}

bool gdiAluFillable(GX function) {
  using enum GX;
  return function != AndReverse && function != Nor && function != OrReverse && function != CopyInverted &&
         function != Nand;
}

// Whether a pattern can be a brush is found out when it is drawn.
auto gdiChooseFillPolygon(const GCRec& gc) {
  if (OnWindows95() && !SettingOn(Setting::GdiLines)) return miFillPolygon;
  // Tested before the raster function, so an opaque stipple that comes down to one colour is
  // accepted whatever the function is.
  if (gc.fillStyle == FillStyle::OpaqueStippled && FillsSolidly(gc)) return gdiFillPolygon;
  if (!gdiAluFillable(gc.alu)) return miFillPolygon;
  if (gc.fillStyle == FillStyle::Solid) return gdiFillPolygon;
  const bool masksPlanes = gc.fillStyle == FillStyle::Tiled && !CoversAllPlanes(gc);
  return SettingOn(Setting::GdiPatternFills) && !masksPlanes ? gdiFillPolygon : miFillPolygon;
}

}  // namespace

bool WidthOneIsThin() { return SettingOn(Setting::ThinWidthOneLines) || SettingOn(Setting::GdiLines); }

// GdiLines is bit 0, ThinWidthOneLines bit 1 and GdiPatternFills bit 2, so the first and last
// together give 5. A setting that the choice starts to consult needs a bit here too, or GCs
// already validated keep their old operations when it changes.
uint8_t gdiOpsSettings() {
  return static_cast<uint8_t>(SettingOn(Setting::GdiLines) | SettingOn(Setting::ThinWidthOneLines) << 1 |
                              SettingOn(Setting::GdiPatternFills) << 2);
}

void gdiChooseGCOps(GCRec& gc) {
  const bool solid = gc.lineStyle == LineStyle::Solid && gc.fillStyle == FillStyle::Solid;
  if (solid && SettingOn(Setting::GdiLines) && (CoversAllPlanes(gc) || gc.alu == GX::Copy)) {
    gc.ops = CoversAllPlanes(gc) ? &kSolidOps : &kSolidPlanemaskOps;
    return;
  }
  GCOps& ops = GCPrivate(gc).ops;
  // The table may still hold the entries of an earlier validation, and ChooseLines leaves some
  // entries as it finds them, so it is reset first.
  ops = kGeneralOps;
  ChooseLines(gc, ops);
  ops.PolyArc = ChooseArcs(gc);
  ops.FillPolygon = gdiChooseFillPolygon(gc);
  gc.ops = &ops;
}

}  // namespace xserver
