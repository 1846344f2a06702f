#include <algorithm>

#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/gc/graphics_context.h"
#include "xserver/core/protocol/graphics_requests.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/support/value_list.h"

namespace xserver {
namespace {

Status ProcCreatePixmap(ClientRec& client, const CreatePixmapReq& request) {
  if (!LegalNewID(request.pixmap, client)) return BadIDChoice;
  const DrawableRec* drawable = SecurityLookupGeometrable(request.drawable, client, Access::Read);
  if (!drawable) return BadDrawable;
  if (request.width == 0 || request.height == 0) return client.Fail(BadValue, 0);
  ScreenRec& screen = *drawable->screen;
  if (request.depth != 1 && std::ranges::count(screen.allowedDepths, request.depth, &DepthRec::depth) == 0) {
    return client.Fail(BadValue, request.depth);
  }

  PixmapRef pixmap = screen.CreatePixmap(screen, request.width, request.height, request.depth);
  if (!pixmap) return client.Fail(BadAlloc, request.pixmap);
  pixmap->id = request.pixmap;
  pixmap->serialNumber = NextSerialNumber();
  return AddResource(request.pixmap, kPixmapResource, pixmap.Detach()) ? Success : BadAlloc;
}

Status ProcFreePixmap(ClientRec& client, const FreePixmapReq& request) {
  if (!SecurityLookupIDByType(client, request.pixmap, kPixmapResource, Access::Destroy)) return BadPixmap;
  FreeResource(request.pixmap);
  return Success;
}

Status ProcCreateGC(ClientRec& client, const CreateGCReq& request, std::span<uint32_t> values) {
  if (!ValueListFits(request.mask, values)) return BadLength;
  if (!LegalNewID(request.gc, client)) return BadIDChoice;
  DrawableRec* drawable = SecurityLookupGeometrable(request.drawable, client, Access::Read);
  if (!drawable) return BadDrawable;
  if (drawable->type == DrawableType::UndrawableWindow) return BadMatch;
  auto [status, gc] = CreateGC(*drawable, request.mask, values, &client);
  if (!gc) return status;
  return AddResource(request.gc, kGCResource, gc.release()) ? Success : BadAlloc;
}

Status ProcChangeGC(ClientRec& client, const ChangeGCReq& request, std::span<uint32_t> values) {
  GCRec* gc = SecurityLookupGC(request.gc, client, Access::Write);
  if (!gc) return BadGC;
  return ValueListFits(request.mask, values) ? dixChangeGC(&client, *gc, request.mask, values) : BadLength;
}

Status ProcCopyGC(ClientRec& client, const CopyGCReq& request) {
  GCRec* source = SecurityLookupGC(request.srcGC, client, Access::Read);
  GCRec* destination = source ? SecurityLookupGC(request.dstGC, client, Access::Write) : nullptr;
  if (!destination) return BadGC;
  if (source->depth != destination->depth) return BadMatch;
  return client.Fail(CopyGC(*source, *destination, request.mask), request.mask);
}

Status ProcSetDashes(ClientRec& client, const SetDashesReq& request, std::span<uint8_t> tail) {
  if (tail.size() != PadToUnit<size_t>(request.count)) return BadLength;
  if (request.count == 0) return client.Fail(BadValue, 0);
  GCRec* gc = SecurityLookupGC(request.gc, client, Access::Write);
  return gc ? client.Fail(SetDashes(*gc, request.dashOffset, tail.first(request.count)), 0) : BadGC;
}

Status ProcSetClipRectangles(ClientRec& client, const SetClipRectanglesReq& request, std::span<Rect> rectangles) {
  if (!TailIsWhole<SetClipRectanglesReq>(client)) return BadLength;
  if (request.ordering > ClipOrdering::YXBanded) return client.Fail(BadValue, request.ordering);
  GCRec* gc = SecurityLookupGC(request.gc, client, Access::Write);
  if (!gc) return BadGC;
  return SetClipRects(*gc, {request.xOrigin, request.yOrigin}, rectangles, request.ordering);
}

Status ProcFreeGC(ClientRec& client, const FreeGCReq& request) {
  if (!SecurityLookupGC(request.gc, client, Access::Destroy)) return BadGC;
  FreeResource(request.gc);
  return Success;
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcCreatePixmap>(), Handle<ProcFreePixmap>(), Handle<ProcCreateGC>(),          Handle<ProcChangeGC>(),
    Handle<ProcCopyGC>(),       Handle<ProcSetDashes>(),  Handle<ProcSetClipRectangles>(), Handle<ProcFreeGC>(),
};

}  // namespace

void RegisterGCRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
