#include "xserver/core/dispatch/reply.h"

#include <algorithm>
#include <vector>

#include "base/enums.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/protocol/color_requests.h"
#include "xserver/core/protocol/font_requests.h"
#include "xserver/core/protocol/graphics_requests.h"
#include "xserver/core/protocol/input_requests.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

void SwapClientMessage(std::span<uint8_t> bytes) {
  ClientMessageEvent& event = ListOf<ClientMessageEvent>(bytes).front();
  const auto data = event.data;
  SwapFields(event);
  if (event.format == 32) return;
  event.data = event.format == 8 || event.format == 16 ? data : decltype(event.data){};
  if (event.format == 16) SwapBytesAs<uint16_t>(WritableBytesOf(event.data));
}

template <class Event>
constexpr std::pair<EventType, SwapProc> SwapperOf(EventType type = Event{}.type) {
  return {type, &SwapBytesAs<Event>};
}

constexpr std::pair<EventType, SwapProc> kCoreEventSwappers[] = {
    SwapperOf<ErrorPacket>(),
    SwapperOf<KeyButtonPointerEvent>(EventType::KeyPress),
    SwapperOf<KeyButtonPointerEvent>(EventType::KeyRelease),
    SwapperOf<KeyButtonPointerEvent>(EventType::ButtonPress),
    SwapperOf<KeyButtonPointerEvent>(EventType::ButtonRelease),
    SwapperOf<KeyButtonPointerEvent>(EventType::MotionNotify),
    SwapperOf<CrossingEvent>(EventType::EnterNotify),
    SwapperOf<CrossingEvent>(EventType::LeaveNotify),
    SwapperOf<FocusEvent>(EventType::FocusIn),
    SwapperOf<FocusEvent>(EventType::FocusOut),
    SwapperOf<KeymapNotifyEvent>(),
    SwapperOf<ExposeEvent>(),
    SwapperOf<GraphicsExposeEvent>(),
    SwapperOf<NoExposeEvent>(),
    SwapperOf<VisibilityNotifyEvent>(),
    SwapperOf<CreateNotifyEvent>(),
    SwapperOf<DestroyNotifyEvent>(),
    SwapperOf<UnmapNotifyEvent>(),
    SwapperOf<MapNotifyEvent>(),
    SwapperOf<MapRequestEvent>(),
    SwapperOf<ReparentNotifyEvent>(),
    SwapperOf<ConfigureNotifyEvent>(),
    SwapperOf<ConfigureRequestEvent>(),
    SwapperOf<GravityNotifyEvent>(),
    SwapperOf<ResizeRequestEvent>(),
    SwapperOf<CirculateEvent>(EventType::CirculateNotify),
    SwapperOf<CirculateEvent>(EventType::CirculateRequest),
    SwapperOf<PropertyNotifyEvent>(),
    SwapperOf<SelectionClearEvent>(),
    SwapperOf<SelectionRequestEvent>(),
    SwapperOf<SelectionNotifyEvent>(),
    SwapperOf<ColormapNotifyEvent>(),
    {EventType::ClientMessage, &SwapClientMessage},
    SwapperOf<MappingNotifyEvent>(),
};

template <class Request, class Reply>
constexpr std::pair<Opcode, SwapProc> ReplySwapperOf() {
  return {Request::kOpcode, &SwapBytesAs<Reply>};
}

// The fixed parts of the core replies, by the request that they answer. A list behind a reply is swapped by the
// type of its elements.
constexpr std::pair<Opcode, SwapProc> kCoreReplySwappers[] = {
    ReplySwapperOf<GetWindowAttributesReq, GetWindowAttributesReply>(),
    ReplySwapperOf<GetGeometryReq, GetGeometryReply>(),
    ReplySwapperOf<QueryTreeReq, QueryTreeReply>(),
    ReplySwapperOf<InternAtomReq, InternAtomReply>(),
    ReplySwapperOf<GetAtomNameReq, GetAtomNameReply>(),
    ReplySwapperOf<GetPropertyReq, GetPropertyReply>(),
    ReplySwapperOf<ListPropertiesReq, ListPropertiesReply>(),
    ReplySwapperOf<GetSelectionOwnerReq, GetSelectionOwnerReply>(),
    ReplySwapperOf<GrabPointerReq, GrabPointerReply>(),
    ReplySwapperOf<GrabKeyboardReq, GrabKeyboardReply>(),
    ReplySwapperOf<QueryPointerReq, QueryPointerReply>(),
    ReplySwapperOf<GetMotionEventsReq, GetMotionEventsReply>(),
    ReplySwapperOf<TranslateCoordsReq, TranslateCoordsReply>(),
    ReplySwapperOf<GetInputFocusReq, GetInputFocusReply>(),
    ReplySwapperOf<QueryKeymapReq, QueryKeymapReply>(),
    ReplySwapperOf<QueryFontReq, QueryFontReply>(),
    ReplySwapperOf<QueryTextExtentsReq, QueryTextExtentsReply>(),
    ReplySwapperOf<ListFontsReq, ListFontsReply>(),
    ReplySwapperOf<ListFontsWithInfoReq, ListFontsWithInfoReply>(),
    ReplySwapperOf<GetFontPathReq, GetFontPathReply>(),
    ReplySwapperOf<GetImageReq, GetImageReply>(),
    ReplySwapperOf<ListInstalledColormapsReq, ListInstalledColormapsReply>(),
    ReplySwapperOf<AllocColorReq, AllocColorReply>(),
    ReplySwapperOf<AllocNamedColorReq, AllocNamedColorReply>(),
    ReplySwapperOf<AllocColorCellsReq, AllocColorCellsReply>(),
    ReplySwapperOf<AllocColorPlanesReq, AllocColorPlanesReply>(),
    ReplySwapperOf<QueryColorsReq, QueryColorsReply>(),
    ReplySwapperOf<LookupColorReq, LookupColorReply>(),
    ReplySwapperOf<QueryBestSizeReq, QueryBestSizeReply>(),
    ReplySwapperOf<QueryExtensionReq, QueryExtensionReply>(),
    ReplySwapperOf<ListExtensionsReq, ListExtensionsReply>(),
    ReplySwapperOf<GetKeyboardMappingReq, GetKeyboardMappingReply>(),
    ReplySwapperOf<GetKeyboardControlReq, GetKeyboardControlReply>(),
    ReplySwapperOf<GetPointerControlReq, GetPointerControlReply>(),
    ReplySwapperOf<GetScreenSaverReq, GetScreenSaverReply>(),
    ReplySwapperOf<ListHostsReq, ListHostsReply>(),
    ReplySwapperOf<SetPointerMappingReq, SetPointerMappingReply>(),
    ReplySwapperOf<GetPointerMappingReq, GetPointerMappingReply>(),
    ReplySwapperOf<SetModifierMappingReq, SetModifierMappingReply>(),
    ReplySwapperOf<GetModifierMappingReq, GetModifierMappingReply>(),
};

void TellReplyCallbacks(ClientRec& client, std::span<const uint8_t> data, std::span<uint8_t> header = {}) {
  if (!ReplyCallback) return;
  ReplyInfo info{client, data, client.replyBytesRemaining, !header.empty(), header};
  CallCallbacks(&ReplyCallback, &info);
}

// A core reply goes through the vector's entry for its request; an extension's reply through the swapper of its
// record, or the vector's entry when it is plain bytes.
SwapProc SwapperOfReply(const ClientRec& client, SwapProc own) {
  const uint8_t opcode = client.MajorOpcode();
  return opcode < kFirstExtensionOpcode || !own ? replySwapVector[opcode] : own;
}

}  // namespace

void NotImplemented(std::span<uint8_t>) { ReportServerFatalError(Message::NotImplemented); }

constinit std::array<SwapProc, kEventTypeCount> eventSwapVector = [] {
  std::array<SwapProc, kEventTypeCount> vector{};
  vector.fill(&NotImplemented);
  for (const auto& [type, swap] : kCoreEventSwappers) vector[base::ToNumber(type)] = swap;
  return vector;
}();

constinit std::array<SwapProc, kOpcodeCount> replySwapVector = [] {
  std::array<SwapProc, kOpcodeCount> vector{};
  vector.fill(&NotImplemented);
  for (const auto& [opcode, swap] : kCoreReplySwappers) vector[base::ToNumber(opcode)] = swap;
  return vector;
}();

void WriteReplyHeader(ClientRec& client, std::span<uint8_t> fixedPart, size_t dataBytes, SwapProc swap) {
  ReplyHeader& header = ListOf<ReplyHeader>(fixedPart).front();
  header.type = kReplyType;
  header.sequence = static_cast<uint16_t>(client.sequence);
  header.length = static_cast<uint32_t>(UnitsOf(fixedPart.size() - kReplySize + dataBytes));
  client.replyBytesRemaining = PadToUnit(dataBytes);
  TellReplyCallbacks(client, fixedPart, fixedPart);
  if (traceHooks.traceRunning) traceHooks.TraceReply(client, fixedPart);
  if (client.swapped && !client.clientGone) SwapperOfReply(client, swap)(fixedPart);
  WriteToClient(client, fixedPart);
}

void WriteReplyBytes(ClientRec& client, std::span<const uint8_t> data, SwapProc swap) {
  if (data.empty()) return;
  client.replyBytesRemaining -= std::min(client.replyBytesRemaining, PadToUnit(data.size()));
  if (traceHooks.traceRunning) traceHooks.TraceMessageData(client, data);
  TellReplyCallbacks(client, data);
  client.pSwapReplyFunc = swap;
  WriteSwappedDataToClient(client, data);
}

void WriteSwappedDataToClient(ClientRec& client, std::span<const uint8_t> data) {
  if (!client.swapped || !client.pSwapReplyFunc) {
    WriteToClient(client, data);
    return;
  }
  std::vector<uint8_t> copy(data.begin(), data.end());
  client.pSwapReplyFunc(copy);
  WriteToClient(client, copy);
}

void WriteEventsToClient(ClientRec& client, std::span<const EventRec> events) {
  for (EventRec event : events) {
    const SwapProc swap = eventSwapVector[base::ToNumber(event.BaseType())];
    if (traceHooks.traceRunning) traceHooks.TraceClientEvent(client, event);
    if (client.swapped) swap(WritableBytesOf(event));
    WriteToClient(client, BytesOf(event));
  }
}

void SendErrorToClient(ClientRec& client, uint8_t majorOpcode, uint16_t minorOpcode, XID resource, Status error) {
  SendEventToClient(client, ErrorPacket{.errorCode = static_cast<uint8_t>(error),
                                        .resource = resource,
                                        .minorOpcode = minorOpcode,
                                        .majorOpcode = majorOpcode});
}

}  // namespace xserver
