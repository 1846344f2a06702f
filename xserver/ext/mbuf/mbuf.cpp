/*
 * Answers the Multi-Buffering requests: the handlers look up the window or buffer, check the
 * arguments and leave the work on buffers to the functions of buffers.h. MultibufferExtensionInit
 * wraps the screen's hook, creates the resource types and adds the extension, and only then learns
 * the event and error bases that it puts into the shared registration. An unknown buffer id is
 * answered with the extension's own error, counted from that base. MultibufferReset takes the hook
 * out and clears registration.
 */
#include "xserver/ext/mbuf/mbuf.h"

#include <bit>
#include <new>

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/ext/mbuf/buffers.h"
#include "xserver/ext/support/sleep_until.h"

namespace xserver {
namespace mbuf {
namespace {

// Sent as maxBuffers for every visual, where 0 means that no maximum is given.
constexpr uint16_t kNoBufferLimit = 0;

Status BadBufferError(ClientRec& client, XID id) {
  return client.Fail(Status(registration.errorBase + kBadBuffer), id);
}

Status ProcGetBufferVersion(ClientRec& client, const GetBufferVersionReq&) {
  return SendReply(client, GetBufferVersionReply{});
}

Status ProcCreateImageBuffers(ClientRec& client, const CreateImageBuffersReq& request, std::span<XID> ids) {
  if (ids.empty()) return BadLength;
  WindowRec* window = LookupWindow(request.window, client);
  if (!window) return BadWindow;
  if (window->windowClass == WindowClass::InputOnly) return BadMatch;
  if (request.updateAction > UpdateAction::Copied) return client.Fail(BadValue, request.updateAction);
  if (request.updateHint > UpdateHint::Static) return client.Fail(BadValue, request.updateHint);
  // All ids are checked before CreateImageBuffers runs, because that call first destroys the
  // window's present buffers. For ids A, B, A the third is refused, as it is among the two before
  // it.
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!LegalNewID(ids[i], client)) return BadIDChoice;
    // One id may not name two buffers.
    if (std::ranges::count(ids.first(i), ids[i]) != 0) return client.Fail(BadIDChoice, ids[i]);
  }
  if (const Status status = CreateImageBuffers(*window, ids, request.updateAction, request.updateHint);
      status != Success)
    return status;
  // Read back from the window, since fewer buffers than ids may have been made, or no set may be
  // left.
  const BufferSet* set = BuffersOf(*window);
  return SendReply(client,
                   CreateImageBuffersReply{.numberBuffers = static_cast<uint16_t>(set ? set->buffers.size() : 0)});
}

Status ProcDestroyImageBuffers(ClientRec& client, const IdRequest<Minor::DestroyImageBuffers>& request) {
  WindowRec* window = LookupWindow(request.id, client);
  if (!window) return BadWindow;
  DestroyImageBuffers(*window);
  return Success;
}

Status ProcDisplayImageBuffers(ClientRec& client, const DisplayImageBuffersReq& request, std::span<XID> ids) {
  std::vector<Buffer*> buffers;
  try {
    // Room for all the ids is taken here, so the push_back calls below do not allocate and cannot
    // throw.
    buffers.reserve(ids.size());
  } catch (const std::bad_alloc&) {
    return client.Fail(BadAlloc, 0);
  }
  TimeStamp activation{};
  // Every id is checked before anything is shown, so a bad one leaves all the windows as they
  // were.
  for (const XID id : ids) {
    Buffer* buffer = LookupIDByType(id, registration.buffer);
    if (!buffer) return BadBufferError(client, id);
    if (std::ranges::any_of(buffers, [&](const Buffer* earlier) { return earlier->set == buffer->set; }))
      return client.Fail(BadMatch, id);
    // The latest due time holds for all: with minDelay 500 and last updates at 1000 and 1200, the
    // sets are due at 1500 and 1700, and the whole request waits for 1700.
    activation = std::max(activation, TimeStampAfter(buffer->set->lastUpdate, request.minDelay));
    buffers.push_back(buffer);
  }
  UpdateCurrentTime();
  // The request runs again once it is due, and then displays at once; one that cannot wait displays now.
  if (activation > currentTime && ClientSleepUntil(client, activation)) {
    ResetCurrentRequest(client);
    return Success;
  }
  DisplayBuffers(buffers);
  return Success;
}

Status ProcSetMBufferAttributes(ClientRec& client, const SetAttributesReq<Minor::SetMBufferAttributes>& request,
                                std::span<uint32_t> values) {
  WindowRec* window = LookupWindow(request.id, client);
  if (!window) return BadWindow;
  BufferSet* set = BuffersOf(*window);
  if (!set) return BadMatch;
  // One value comes for each set bit, lowest first, so from here values[0] exists whenever the
  // mask is not zero and belongs to its lowest bit.
  if (values.size() != static_cast<size_t>(std::popcount(request.valueMask))) return BadLength;
  // Bit by bit from the lowest: the hint is taken before another bit is refused.
  if (request.valueMask & kUpdateHintBit) {
    if (values[0] > static_cast<uint32_t>(UpdateHint::Static)) return client.Fail(BadValue, values[0]);
    set->updateHint = static_cast<UpdateHint>(values[0]);
  }
  if (request.valueMask & ~kUpdateHintBit) return client.Fail(BadValue, request.valueMask);
  return Success;
}

Status ProcGetMBufferAttributes(ClientRec& client, const IdRequest<Minor::GetMBufferAttributes>& request) {
  WindowRec* window = LookupWindow(request.id, client);
  if (!window) return BadWindow;
  const BufferSet* set = BuffersOf(*window);
  if (!set) return BadAccess;
  std::vector<XID> ids;
  // The ids go out in the order of their numbers, so displayedBuffer is an index into this list.
  for (const std::unique_ptr<Buffer>& buffer : set->buffers) ids.push_back(buffer->id);
  return SendReply(client,
                   GetMBufferAttributesReply{.displayedBuffer = static_cast<uint16_t>(set->displayed),
                                             .updateAction = set->updateAction,
                                             .updateHint = set->updateHint},
                   ids);
}

Status ProcSetBufferAttributes(ClientRec& client, const SetAttributesReq<Minor::SetBufferAttributes>& request,
                               std::span<uint32_t> values) {
  Buffer* buffer = LookupIDByType(request.id, registration.buffer);
  if (!buffer) return BadBufferError(client, request.id);
  if (values.size() != static_cast<size_t>(std::popcount(request.valueMask))) return BadLength;
  // Bit by bit from the lowest, as for the window's attributes: the events are selected before another bit is
  // refused.
  if (request.valueMask & kEventMaskBit) {
    if (const Status status = SelectBufferEvents(*buffer, client, values[0]); status != Success) return status;
  }
  if (request.valueMask & ~kEventMaskBit) return client.Fail(BadValue, request.valueMask);
  return Success;
}

Status ProcGetBufferAttributes(ClientRec& client, const IdRequest<Minor::GetBufferAttributes>& request) {
  const Buffer* buffer = LookupIDByType(request.id, registration.buffer);
  if (!buffer) return BadBufferError(client, request.id);
  // The mask is the asking client's own, so two clients may get different answers for one buffer.
  return SendReply(client, GetBufferAttributesReply{.window = buffer->set->window->id,
                                                    .eventMask = EventMaskOf(*buffer, client),
                                                    .bufferIndex = static_cast<uint16_t>(buffer->number)});
}

Status ProcGetBufferInfo(ClientRec& client, const IdRequest<Minor::GetBufferInfo>& request) {
  const DrawableRec* drawable = LookupDrawable(request.id, client);
  if (!drawable) return BadDrawable;
  std::vector<BufferInfo> infos;
  // The drawable serves only to find the screen. Each visual of each depth gives one entry: depths
  // with 2 and 3 visuals give 5.
  for (const DepthRec& depth : drawable->screen->allowedDepths) {
    for (const VisualID visual : depth.visuals) infos.push_back({visual, kNoBufferLimit, depth.depth, {}});
  }
  return SendReply(client, GetBufferInfoReply{.normalInfo = static_cast<uint16_t>(infos.size())}, infos);
}

// Listed in the order of Minor's values; a new request goes into both at the same place.
constexpr RequestEntry kRequests[] = {
    Handle<ProcGetBufferVersion>(),    Handle<ProcCreateImageBuffers>(),   Handle<ProcDestroyImageBuffers>(),
    Handle<ProcDisplayImageBuffers>(), Handle<ProcSetMBufferAttributes>(), Handle<ProcGetMBufferAttributes>(),
    Handle<ProcSetBufferAttributes>(), Handle<ProcGetBufferAttributes>(),  Handle<ProcGetBufferInfo>()};

// The resource types and bases belong to one server generation, so they are dropped here and
// fetched anew by the next MultibufferExtensionInit.
void MultibufferReset(ExtensionEntry&) {
  StopFollowingWindowSizes();
  registration = {};
}

}  // namespace
}  // namespace mbuf

void MultibufferExtensionInit() {
  using namespace mbuf;
  if (!FollowWindowSizes()) return;
  // The hook is already in place, so this failure and the next have to take it out again.
  if (!CreateResourceTypes()) return StopFollowingWindowSizes();
  const ExtensionEntry* entry = AddExtension({.name = "Multi-Buffering",
                                              .eventCount = kEventCount,
                                              .errorCount = kErrorCount,
                                              .requests = kRequests,
                                              .closeDown = MultibufferReset,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) return StopFollowingWindowSizes();
  registration.eventBase = entry->eventBase;
  registration.errorBase = entry->errorBase;
  // Swappers serve clients of the other byte order and are entered under the event's final number:
  // with a base of 70, kUpdateNotify lands at 71.
  eventSwapVector[entry->eventBase + kClobberNotify] = SwapBytesAs<ClobberNotifyEvent>;
  eventSwapVector[entry->eventBase + kUpdateNotify] = SwapBytesAs<UpdateNotifyEvent>;
}

}  // namespace xserver
