#include "xserver/core/drawing/drawing_requests.h"

#include <bit>

#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

constexpr size_t kSegmentsWorthMerging = 40;

Status ProcClearArea(ClientRec& client, const ClearAreaReq& request) {
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;
  if (window->windowClass == WindowClass::InputOnly) return client.Fail(BadMatch, request.window);
  if (request.exposures > 1) return client.Fail(BadValue, request.exposures);
  window->screen->ClearToBackground(*window, request.x, request.y, request.width, request.height, request.exposures);
  return Success;
}

bool IsPlaneOf(const DrawableRec& drawable, Pixel plane) {
  return std::has_single_bit(plane) && plane <= FullPlaneMask(drawable.depth);
}

// CopyArea and CopyPlane.
template <class Request>
Status ProcCopy(ClientRec& client, const Request& request) {
  const auto [status, destination, gc] = ValidateDrawableAndGC(client, request.dstDrawable, request.gc);
  if (status != Success) return status;
  DrawableRec* source = request.srcDrawable == request.dstDrawable
                            ? destination
                            : SecurityLookupGeometrable(request.srcDrawable, client, Access::Read);
  if (!source) return BadDrawable;
  if (source->type == DrawableType::UndrawableWindow) return BadMatch;

  const CopyRec copy{request.srcX, request.srcY, request.width, request.height, request.dstX, request.dstY};
  std::optional<RegionRec> exposed;
  if constexpr (Request::kOpcode == Opcode::CopyArea) {
    if (source->depth != destination->depth) return client.Fail(BadMatch, request.dstDrawable);
    if (graphicsHooks.BatchCopyArea(client, request, *source, *destination, *gc)) return Success;
    exposed = gc->ops->CopyArea(*source, *destination, *gc, copy);
  } else {
    if (!IsPlaneOf(*source, request.bitPlane)) return client.Fail(BadValue, request.bitPlane);
    if (graphicsHooks.BatchCopyPlane(client, request, *source, *destination, *gc)) return Success;
    exposed = gc->ops->CopyPlane(*source, *destination, *gc, copy, request.bitPlane);
  }
  if (gc->graphicsExposures)
    gc->screen->SendGraphicsExpose(client, exposed ? &*exposed : nullptr, request.dstDrawable, request.opcode, 0);
  return Success;
}

Status ProcPolyPoint(ClientRec& client, const PolyPointReq& request, std::span<Point> points) {
  if (request.coordMode > CoordMode::Previous) return client.Fail(BadValue, request.coordMode);
  const auto [status, drawable, gc] = ValidateDrawableAndGC(client, request.drawable, request.gc);
  if (status == Success && !points.empty()) gc->ops->PolyPoint(*drawable, *gc, request.coordMode, points);
  return status;
}

// Batching leaves out some turns of a repeating cycle, which takes a period longer than the turns drawn.
bool RepeatBatchingIsOn() {
  return SettingOn(Setting::RepeatBatching) &&
         ActiveSetting(Setting::BatchDrawCount) < ActiveSetting(Setting::BatchPeriod);
}

// PolyLine to PolyFillArc.
template <class Request>
Status ProcPoly(ClientRec& client, const Request& request, std::span<typename Request::Tail> elements) {
  PolyShape shape = PolyShape::Complex;
  CoordMode mode = CoordMode::Origin;
  if constexpr (requires { request.shape; }) shape = request.shape;
  if constexpr (requires { request.coordMode; }) mode = request.coordMode;
  if (shape > PolyShape::Convex) return client.Fail(BadValue, shape);
  if (mode > CoordMode::Previous) return client.Fail(BadValue, mode);
  const auto [status, drawable, gc] = ValidateDrawableAndGC(client, request.drawable, request.gc);
  if (status != Success) return status;
  if (!TailIsWhole<Request>(client)) return BadLength;
  if (elements.empty()) return Success;

  if constexpr (Request::kOpcode == Opcode::PolySegment) {
    if (elements.size() >= kSegmentsWorthMerging && desktopHooks.MergeWideSegments(*drawable, *gc, elements))
      return Success;
  }
  const DrawRequest draw{Request::kOpcode, *drawable, *gc, shape, mode, BytesOfList(elements), sizeof elements[0]};
  if (!RepeatBatchingIsOn() || !graphicsHooks.BatchDrawRequest(client, draw)) draw.Draw();
  return Success;
}

}  // namespace

void DrawRequest::Draw() const {
  const GCOps& ops = *gc.ops;
  switch (opcode) {
    case Opcode::PolyLine:
      if (elements.size() > sizeof(Point)) ops.Polylines(drawable, gc, mode, ListOf<Point>(elements));
      return;
    case Opcode::PolySegment:
      return ops.PolySegment(drawable, gc, ListOf<Segment>(elements));
    case Opcode::PolyRectangle:
      return ops.PolyRectangle(drawable, gc, ListOf<Rect>(elements));
    case Opcode::PolyArc:
      return ops.PolyArc(drawable, gc, ListOf<ArcRec>(elements));
    case Opcode::FillPoly:
      return ops.FillPolygon(drawable, gc, shape, mode, ListOf<Point>(elements));
    case Opcode::PolyFillRectangle:
      return ops.PolyFillRect(drawable, gc, ListOf<Rect>(elements));
    case Opcode::PolyFillArc:
      return ops.PolyFillArc(drawable, gc, ListOf<ArcRec>(elements));
    default:
      return;
  }
}

void RegisterDrawingRequests() {
  static constexpr RequestEntry kRequests[] = {
      Handle<ProcClearArea>(),
      Handle<ProcCopy<CopyAreaReq>>(),
      Handle<ProcCopy<CopyPlaneReq>>(),
      Handle<ProcPolyPoint>(),
      Handle<ProcPoly<PolyLineReq>>(),
      Handle<ProcPoly<PolySegmentReq>>(),
      Handle<ProcPoly<PolyRectangleReq>>(),
      Handle<ProcPoly<PolyArcReq>>(),
      Handle<ProcPoly<FillPolyReq>>(),
      Handle<ProcPoly<PolyFillRectangleReq>>(),
      Handle<ProcPoly<PolyFillArcReq>>(),
  };
  RegisterRequests(kRequests);
}

}  // namespace xserver
