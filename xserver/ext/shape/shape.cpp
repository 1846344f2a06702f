/*
 * Gives windows bounding and clip shapes and tells interested clients when they change.
 * Rectangles, Mask and Combine each turn their input into a source region and hand it to
 * ShapeRegionOperate, which combines it with the old shape, stores the result, has the screen
 * apply it and then sends ShapeNotify. Offset moves an existing shape by itself. Throughout, a
 * missing region means an unshaped window, which is not the same as an empty region.
 */
#include "xserver/ext/shape/shape.h"

#include <algorithm>

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/gc/graphics_context.h"
#include "xserver/core/records/window.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/ext/shape/shape_protocol.h"

namespace xserver {
namespace {

using namespace shape;

// The clients that selected ShapeNotify on a window, newest first. The list is a resource under the window's id, and
// each selection one of its client, so that either can go first.
struct Selections {
  // Holds at most one id for a client, because ProcShapeSelectInput adds one only when
  // FindSelection finds none.
  std::vector<XID> ids;
};

struct ShapeExtension {
  EventType notifyEvent{};
  ResourceType<Selections> listType;
  ResourceType<Selections> selectionType;
};

ShapeExtension extension;

// Runs when a selection ends on its own. An emptied list stays under the window, and AddSelection
// uses it again.
void ShapeFreeClient(Selections& selections, XID id) { std::erase(selections.ids, id); }

void ShapeFreeEvents(Selections& selections, XID) {
  // Naming the selection type keeps ShapeFreeClient from running, which would erase from the list
  // while this loop walks it.
  for (const XID id : selections.ids) FreeResource(id, extension.selectionType);
  delete &selections;
}

// Null until some client first selects on the window.
Selections* SelectionsOf(const WindowRec& window) { return LookupIDByType(window.id, extension.listType); }

std::optional<XID> FindSelection(const WindowRec& window, const ClientRec& client) {
  const Selections* selections = SelectionsOf(window);
  if (!selections) return std::nullopt;
  // The ids come from FakeClientID and carry the client's index, so that index is enough to find
  // the client's entry.
  const auto found = std::ranges::find(selections->ids, client.index, ClientIndexOf);
  return found == selections->ids.end() ? std::nullopt : std::optional(*found);
}

const RegionRec* ShapeOf(const WindowRec& window, Kind kind) {
  return kind == Kind::Bounding ? window.BoundingShape() : window.ClipShape();
}

// For writing only: it makes the window's optional record when there is none, which ShapeOf does
// not do.
std::optional<RegionRec>& ShapeSlot(WindowRec& window, Kind kind) {
  WindowOptRec& optional = MakeWindowOptional(window);
  return kind == Kind::Bounding ? optional.boundingShape : optional.clipShape;
}

// Coordinates start at the window's inside corner, so the border lies at negative ones. A 100 by
// 50 window with a border of 2 has the default bounding box (-2, -2) to (102, 52) and the default
// clip box (0, 0) to (100, 50).
RegionRec ShapeOrDefault(const WindowRec& window, Kind kind) {
  if (const RegionRec* region = ShapeOf(window, kind)) return *region;
  const int border = kind == Kind::Bounding ? window.borderWidth : 0;
  return RegionRec(MakeBox(-border, -border, window.width + border, window.height + border));
}

Rect ExtentsOf(const WindowRec& window, Kind kind) { return RectOf(ShapeOrDefault(window, kind).Extents()); }

// Reads the shape as it is now, so it must be called after the change is stored. One event is
// built and sent to each selecting client that is still there.
void SendShapeNotify(const WindowRec& window, Kind kind) {
  const Selections* selections = SelectionsOf(window);
  if (!selections) return;
  const NotifyEvent event{.type = extension.notifyEvent,
                          .kind = kind,
                          .window = window.id,
                          .extents = ExtentsOf(window, kind),
                          .time = currentTime.milliseconds,
                          .shaped = ShapeOf(window, kind) != nullptr};
  for (const XID id : selections->ids) {
    ClientRec& client = *ClientOf(id);
    if (!client.IsServer() && !client.clientGone) SendEventToClient(client, event);
  }
}

// An unshaped window counts as unbounded for Union, Intersect and Invert, and as its rectangle for Subtract.
std::optional<RegionRec> Combined(const WindowRec& window, Kind kind, Operation operation, RegionRec source) {
  const RegionRec* old = ShapeOf(window, kind);
  switch (operation) {
    case Operation::Set:
      return source;
    case Operation::Union:
      // Unbounded joined with anything is still unbounded, so the window stays unshaped.
      return old ? std::optional(miUnion(*old, source)) : std::nullopt;
    case Operation::Intersect:
      return old ? miIntersect(*old, source) : source;
    case Operation::Subtract:
      return miSubtract(ShapeOrDefault(window, kind), source);
    default:
      // Invert keeps the part of the source outside the old shape. Outside an unbounded shape
      // there is nothing, hence an empty region and not a missing one.
      return old ? miSubtract(source, *old) : RegionRec{};
  }
}

// Without a source the window loses its shape, except that Invert gives an unshaped window an empty one, whatever
// the source. The root window cannot be shaped, but that is no error.
template <class Request>
Status ShapeRegionOperate(ClientRec& client, WindowRec& window, const Request& request,
                          std::optional<RegionRec> source) {
  // Comes before the operation is checked, so on the root window even an unknown operation
  // succeeds.
  if (!window.parent) return Success;
  if (request.operation > Operation::Invert) return client.Fail(BadValue, request.operation);
  if (source)
    source = Combined(window, request.kind, request.operation, source->Translated(request.offset.x, request.offset.y));
  else if (request.operation == Operation::Invert && !ShapeOf(window, request.kind))
    source = RegionRec{};
  // The shape is stored first because SetShape is given only the window, and the notice goes last
  // so that it reports the new extents.
  ShapeSlot(window, request.kind) = std::move(source);
  TheScreen().SetShape(window);
  SendShapeNotify(window, request.kind);
  return Success;
}

// The window is also filled in when only the kind is bad, so callers must go by the status and not
// by the pointer.
struct Target {
  Status status;
  WindowRec* window = nullptr;
};

Target LookupShape(ClientRec& client, XID id, Kind kind) {
  WindowRec* window = LookupWindow(id, client);
  if (!window) return {BadWindow};
  return {kind > Kind::Clip ? client.Fail(BadValue, kind) : Success, window};
}

Status ProcShapeQueryVersion(ClientRec& client, const QueryVersionReq&) {
  return SendReply(client, QueryVersionReply{});
}

Status ProcShapeRectangles(ClientRec& client, const RectanglesReq& request, std::span<Rect> rectangles) {
  // The notice carries currentTime, which is brought up to date here.
  UpdateCurrentTime();
  const auto [status, window] = LookupShape(client, request.window, request.kind);
  if (status != Success) return status;
  if (request.ordering > ClipOrdering::YXBanded) return client.Fail(BadValue, request.ordering);
  // A rectangle takes 8 bytes. A tail of 12 would show up in the span as one rectangle, so the
  // leftover 4 have to be caught here.
  if (!TailIsWhole<RectanglesReq>(client)) return BadLength;
  // The client's claim about the order is tested, and a false one is BadMatch.
  if (!VerifyRectOrder(rectangles, request.ordering)) return BadMatch;
  return ShapeRegionOperate(client, *window, request, miRectsToRegion(rectangles));
}

Status ProcShapeMask(ClientRec& client, const MaskReq& request) {
  UpdateCurrentTime();
  const auto [status, window] = LookupShape(client, request.window, request.kind);
  if (status != Success) return status;
  // No bitmap means no source, which takes the shape away, or for Invert on an unshaped window
  // leaves an empty one.
  if (request.bitmap == kNone) return ShapeRegionOperate(client, *window, request, std::nullopt);
  PixmapRec* bitmap = LookupIDByType(request.bitmap, kPixmapResource);
  if (!bitmap) return client.Fail(BadPixmap, request.bitmap);
  if (bitmap->depth != 1) return BadMatch;
  std::optional<RegionRec> region = TheScreen().BitmapToRegion(*bitmap);
  // Must not fall through: ShapeRegionOperate would take the missing region as a request to remove
  // the shape.
  if (!region) return BadAlloc;
  return ShapeRegionOperate(client, *window, request, std::move(region));
}

Status ProcShapeCombine(ClientRec& client, const CombineReq& request) {
  UpdateCurrentTime();
  const auto [status, window] = LookupShape(client, request.window, request.kind);
  if (status != Success) return status;
  const Target source = LookupShape(client, request.source, request.sourceKind);
  if (source.status != Success) return source.status;
  // An unshaped source counts as its default rectangle, so Combine never passes a missing source.
  // The region is a copy, so source and destination may be the same window.
  return ShapeRegionOperate(client, *window, request, ShapeOrDefault(*source.window, request.sourceKind));
}

Status ProcShapeOffset(ClientRec& client, const OffsetReq& request) {
  UpdateCurrentTime();
  const auto [status, window] = LookupShape(client, request.window, request.kind);
  if (status != Success) return status;
  // An unshaped window has nothing to move, but its clients are notified all the same.
  if (ShapeOf(*window, request.kind)) {
    ShapeSlot(*window, request.kind)->Translate(request.offset.x, request.offset.y);
    TheScreen().SetShape(*window);
  }
  SendShapeNotify(*window, request.kind);
  return Success;
}

Status ProcShapeQueryExtents(ClientRec& client, const QueryExtentsReq& request) {
  const WindowRec* window = LookupWindow(request.window, client);
  if (!window) return BadWindow;
  // Unshaped kinds report their default rectangle, and the two flags tell it apart from a real
  // shape of that size.
  return SendReply(client, QueryExtentsReply{.boundingShaped = window->BoundingShape() != nullptr,
                                             .clipShaped = window->ClipShape() != nullptr,
                                             .bounding = ExtentsOf(*window, Kind::Bounding),
                                             .clip = ExtentsOf(*window, Kind::Clip)});
}

Status AddSelection(ClientRec& client, const WindowRec& window) {
  // The first selection on a window makes the list, as a resource under the window's own id.
  if (!SelectionsOf(window) && !AddResource(window.id, extension.listType, new Selections)) return BadAlloc;
  Selections& selections = *SelectionsOf(window);
  const XID id = FakeClientID(client.index);
  selections.ids.insert(selections.ids.begin(), id);
  // The id belongs to the client, so the selection goes away with its other resources. Its value
  // is the shared list, from which ShapeFreeClient then takes the id.
  return AddResource(id, extension.selectionType, &selections) ? Success : BadAlloc;
}

Status ProcShapeSelectInput(ClientRec& client, const SelectInputReq& request) {
  const WindowRec* window = LookupWindow(request.window, client);
  if (!window) return BadWindow;
  if (request.enable > 1) return client.Fail(BadValue, request.enable);
  // Asking for the state that already holds succeeds and changes nothing: a second enable adds no
  // second entry, and a disable without a selection frees nothing.
  const auto selection = FindSelection(*window, client);
  if (selection && !request.enable) FreeResource(*selection);
  return !selection && request.enable ? AddSelection(client, *window) : Success;
}

Status ProcShapeInputSelected(ClientRec& client, const InputSelectedReq& request) {
  const WindowRec* window = LookupWindow(request.window, client);
  if (!window) return BadWindow;
  return SendReply(client, InputSelectedReply{{.data = FindSelection(*window, client).has_value()}});
}

Status ProcShapeGetRectangles(ClientRec& client, const GetRectanglesReq& request) {
  const auto [status, window] = LookupShape(client, request.window, request.kind);
  if (status != Success) return status;
  // An unshaped window answers with one rectangle, its default one. With a border of 2, the
  // bounding box of a 100 by 50 window becomes x -2, y -2, width 104, height 54.
  const RegionRec region = ShapeOrDefault(*window, request.kind);
  std::vector<Rect> rectangles;
  for (const BoxRec& box : region.Boxes()) rectangles.push_back(RectOf(box));
  return SendReply(client, GetRectanglesReply{.count = static_cast<uint32_t>(rectangles.size())}, rectangles);
}

}  // namespace

void ShapeExtensionInit() {
  static constexpr RequestEntry kRequests[] = {
      Handle<ProcShapeQueryVersion>(), Handle<ProcShapeRectangles>(),    Handle<ProcShapeMask>(),
      Handle<ProcShapeCombine>(),      Handle<ProcShapeOffset>(),        Handle<ProcShapeQueryExtents>(),
      Handle<ProcShapeSelectInput>(),  Handle<ProcShapeInputSelected>(), Handle<ProcShapeGetRectangles>()};
  extension.selectionType = CreateNewResourceType(ShapeFreeClient);
  extension.listType = CreateNewResourceType(ShapeFreeEvents);
  // Both types must exist before the extension is announced, since any selection needs the two of
  // them.
  if (!extension.selectionType || !extension.listType) return;
  const ExtensionEntry* entry = AddExtension({.name = "SHAPE",
                                              .eventCount = 1,
                                              .requests = kRequests,
                                              .closeDown = NothingToCloseDown,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) return;
  // The event number is known only after registration. The swapper entered next turns the notice
  // for clients of the other byte order.
  extension.notifyEvent = entry->Event(0);
  eventSwapVector[entry->eventBase] = SwapBytesAs<NotifyEvent>;
}

}  // namespace xserver
