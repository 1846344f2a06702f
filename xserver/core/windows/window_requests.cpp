#include "xserver/core/windows/window_requests.h"

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/support/value_list.h"
#include "xserver/core/windows/configure.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/reparent.h"
#include "xserver/core/windows/stacking.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_lifetime.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// For the requests whose action cannot fail once the window is found.
template <class Action>
Status WithWindow(ClientRec& client, XID id, Access access, Action action) {
  WindowRec* window = SecurityLookupWindow(id, client, access);
  if (!window) return BadWindow;
  action(*window);
  return Success;
}

Status ProcCreateWindow(ClientRec& client, const CreateWindowReq& request, std::span<uint32_t> values) {
  if (!ValueListFits(request.mask, values)) return BadLength;
  if (!LegalNewID(request.window, client)) return BadIDChoice;
  WindowRec* parent = SecurityLookupWindow(request.parent, client, Access::Write);
  if (!parent) return BadWindow;
  if (request.width == 0 || request.height == 0) return client.Fail(BadValue, 0);

  const auto [status, window] =
      CreateXWindow({request.window, request.x, request.y, request.width, request.height, request.borderWidth,
                     request.windowClass, request.depth, request.visual, request.mask, values},
                    *parent, client);
  if (!window) return status;
  // Should it fail, the client must hear nothing of a window that it never had.
  const Mask eventMask = std::exchange(window->eventMask, 0);
  if (!AddResource(request.window, kWindowResource, window)) return BadAlloc;
  window->eventMask = eventMask;
  return Success;
}

Status ProcChangeWindowAttributes(ClientRec& client, const ChangeWindowAttributesReq& request,
                                  std::span<uint32_t> values) {
  if (!ValueListFits(request.mask, values)) return BadLength;
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;
  return ChangeWindowAttributes(*window, request.mask, values, client);
}

Status ProcGetWindowAttributes(ClientRec& client, const GetWindowAttributesReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  return window ? SendReply(client, GetWindowAttributes(*window, client)) : BadWindow;
}

Status ProcDestroyWindow(ClientRec& client, const DestroyWindowReq& request) {
  return WithWindow(client, request.window, Access::Destroy, [&](WindowRec& window) {
    if (window.parent) FreeResource(window.id);
  });
}

Status ProcDestroySubwindows(ClientRec& client, const DestroySubwindowsReq& request) {
  return WithWindow(client, request.window, Access::Destroy, DestroySubwindows);
}

Status ProcChangeSaveSet(ClientRec& client, const ChangeSaveSetReq& request) {
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  if (ClientIndexOf(window->id) == client.index) return BadMatch;
  if (request.mode > SetMode::Delete) return client.Fail(BadValue, request.mode);
  AlterSaveSetForClient(client, *window, request.mode);
  return Success;
}

Status ProcReparentWindow(ClientRec& client, const ReparentWindowReq& request) {
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  WindowRec* parent = window ? SecurityLookupWindow(request.parent, client, Access::Write) : nullptr;
  if (!parent) return BadWindow;
  if (window->backgroundState == BackgroundState::ParentRelative && window->depth != parent->depth) return BadMatch;
  if (window->windowClass != WindowClass::InputOnly && parent->windowClass == WindowClass::InputOnly) return BadMatch;
  return ReparentWindow(*window, *parent, request.x, request.y, client);
}

Status ProcMapWindow(ClientRec& client, const MapWindowReq& request) {
  return WithWindow(client, request.window, Access::Read, [&](WindowRec& window) { MapWindow(window, client); });
}

Status ProcMapSubwindows(ClientRec& client, const MapSubwindowsReq& request) {
  return WithWindow(client, request.window, Access::Read, [&](WindowRec& window) { MapSubwindows(window, client); });
}

Status ProcUnmapWindow(ClientRec& client, const UnmapWindowReq& request) {
  return WithWindow(client, request.window, Access::Read, [](WindowRec& window) { UnmapWindow(window); });
}

Status ProcUnmapSubwindows(ClientRec& client, const UnmapSubwindowsReq& request) {
  return WithWindow(client, request.window, Access::Read, UnmapSubwindows);
}

Status ProcConfigureWindow(ClientRec& client, const ConfigureWindowReq& request, std::span<uint32_t> values) {
  if (!ValueListFits(request.mask, values)) return BadLength;
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;
  return ConfigureWindow(*window, request.mask, values, client);
}

Status ProcCirculateWindow(ClientRec& client, const CirculateWindowReq& request) {
  if (request.direction > CirculateDirection::LowerHighest) return client.Fail(BadValue, request.direction);
  return WithWindow(client, request.window, Access::Write,
                    [&](WindowRec& window) { CirculateWindow(window, request.direction, client); });
}

Status ProcGetGeometry(ClientRec& client, const GetGeometryReq& request) {
  const auto reply = GetGeometry(client, request.drawable);
  return reply ? SendReply(client, *reply) : BadDrawable;
}

Status ProcQueryTree(ClientRec& client, const QueryTreeReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  std::vector<XID> children;
  const WindowRec* head = RealChildHead(*window);
  for (const WindowRec* child = window->lastChild; child != head; child = child->prevSib) children.push_back(child->id);
  return SendReply(client,
                   QueryTreeReply{.root = RootWindow()->id,
                                  .parent = window->parent ? window->parent->id : kNone,
                                  .childCount = static_cast<uint16_t>(children.size())},
                   children);
}

Status ProcTranslateCoords(ClientRec& client, const TranslateCoordsReq& request) {
  const WindowRec* source = SecurityLookupWindow(request.srcWindow, client, Access::Read);
  const WindowRec* destination = source ? SecurityLookupWindow(request.dstWindow, client, Access::Read) : nullptr;
  if (!destination) return BadWindow;
  const auto x = static_cast<int16_t>(source->x + request.srcX);
  const auto y = static_cast<int16_t>(source->y + request.srcY);
  const WindowRec* child = SiblingAtPoint(destination->firstChild, x, y);
  return SendReply(client, TranslateCoordsReply{.sameScreen = true,
                                                .child = child ? child->id : kNone,
                                                .dstX = static_cast<int16_t>(x - destination->x),
                                                .dstY = static_cast<int16_t>(y - destination->y)});
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcCreateWindow>(),        Handle<ProcChangeWindowAttributes>(),
    Handle<ProcGetWindowAttributes>(), Handle<ProcDestroyWindow>(),
    Handle<ProcDestroySubwindows>(),   Handle<ProcChangeSaveSet>(),
    Handle<ProcReparentWindow>(),      Handle<ProcMapWindow>(),
    Handle<ProcMapSubwindows>(),       Handle<ProcUnmapWindow>(),
    Handle<ProcUnmapSubwindows>(),     Handle<ProcConfigureWindow>(),
    Handle<ProcCirculateWindow>(),     Handle<ProcGetGeometry>(),
    Handle<ProcQueryTree>(),           Handle<ProcTranslateCoords>(),
};

}  // namespace

void RegisterWindowRequests() { RegisterRequests(kRequests); }

std::optional<GetGeometryReply> GetGeometry(ClientRec& client, XID id) {
  const DrawableRec* drawable = SecurityLookupGeometrable(id, client, Access::Read);
  if (!drawable) return std::nullopt;
  GetGeometryReply reply{
      .depth = drawable->depth, .root = RootWindow()->id, .width = drawable->width, .height = drawable->height};
  // The id of an image buffer may stand for its window, and yet has no position.
  if (drawable->IsWindow() && drawable->id == id) {
    const WindowRec& window = AsWindow(*drawable);
    reply.x = static_cast<int16_t>(window.origin.x - window.borderWidth);
    reply.y = static_cast<int16_t>(window.origin.y - window.borderWidth);
    reply.borderWidth = window.borderWidth;
  }
  return reply;
}

}  // namespace xserver
