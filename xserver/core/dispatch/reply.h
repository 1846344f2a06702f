// The one road of replies, events and errors to a client: trace, reply callbacks, swap, write.
// Another thread may use it while the main thread waits for that thread.
//
//   SendReply(client, reply);            // the record alone
//   SendReply(client, reply, children);  // and one list: a vector, span or string
//   BeginReply(client, reply, bytes);    // or any number of lists that make up `bytes`,
//   WriteReplyData(client, pixels);      // each counted with its padding
#pragma once

#include <array>
#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"

namespace xserver {

// Turns bytes of a known layout into the other byte order, in place.
using SwapProc = void (*)(std::span<uint8_t> bytes);

// The entry of every slot below that has nothing to swap: reaching it is a fault of the server, which ends.
[[noreturn]] void NotImplemented(std::span<uint8_t> bytes);
// Whether the slot holds a real swapper.
inline bool IsImplemented(SwapProc swap) { return swap && swap != &NotImplemented; }

// By event type. NotImplemented means that no event of the type can go to a client of the other byte order.
// An extension stores SwapBytesAs<ItsEvent>; the registry puts NotImplemented back at a reset.
extern std::array<SwapProc, kEventTypeCount> eventSwapVector;
// By major opcode: the swapper of the fixed part of the reply to that request, NotImplemented for none. The core
// replies go through it; an extension puts its entry here when it sends replies as plain bytes, while the replies
// that it builds as records bring their own swapper.
extern std::array<SwapProc, kOpcodeCount> replySwapVector;

// Fills in the type, sequence number and length of the fixed part, and writes it. Without `swap`
// the entry of replySwapVector for the current request serves.
void WriteReplyHeader(ClientRec& client, std::span<uint8_t> fixedPart, size_t dataBytes, SwapProc swap = nullptr);
// Writes data behind the fixed part, padded. A copy is swapped when `swap` is given: it becomes the client's
// pSwapReplyFunc.
void WriteReplyBytes(ClientRec& client, std::span<const uint8_t> data, SwapProc swap = nullptr);
// Writes the data, through a swapped copy when the client's byte order differs and its pSwapReplyFunc is set.
void WriteSwappedDataToClient(ClientRec& client, std::span<const uint8_t> data);

template <WireRecord Reply>
void BeginReply(ClientRec& client, Reply reply, size_t dataBytes) {
  static_assert(sizeof reply >= kReplySize && sizeof reply % kUnitSize == 0);
  WriteReplyHeader(client, WritableBytesOf(reply), dataBytes, &SwapBytesAs<Reply>);
}

template <class List>
void WriteReplyData(ClientRec& client, const List& list) {
  using Element = std::remove_cvref_t<decltype(*std::data(list))>;
  WriteReplyBytes(client, BytesOfList(list), alignof(Element) > 1 ? &SwapBytesAs<Element> : nullptr);
}

// Both give Success, so that a handler can end with them.
template <WireRecord Reply>
Status SendReply(ClientRec& client, const Reply& reply) {
  BeginReply(client, reply, 0);
  return Success;
}

template <WireRecord Reply, class List>
Status SendReply(ClientRec& client, const Reply& reply, const List& list) {
  BeginReply(client, reply, BytesOfList(list).size());
  WriteReplyData(client, list);
  return Success;
}

// One piece of a reply, in the server's byte order.
struct ReplyInfo {
  ClientRec& client;
  std::span<const uint8_t> data;
  size_t bytesRemaining;
  bool startOfReply;
  std::span<uint8_t> header;  // at the start of a reply its fixed part, which a callback may clean; else empty
};

// Called with a ReplyInfo.
inline CallbackListPtr ReplyCallback = nullptr;

// The events carry their sequence numbers already.
void WriteEventsToClient(ClientRec& client, std::span<const EventRec> events);

// Sends one event that needs no selection, with the client's current sequence number.
template <WireRecord Event>
void SendEventToClient(ClientRec& client, const Event& event) {
  EventRec any = EventRec::From(event);
  any.sequence = static_cast<uint16_t>(client.sequence);
  WriteEventsToClient(client, {&any, 1});
}

void SendErrorToClient(ClientRec& client, uint8_t majorOpcode, uint16_t minorOpcode, XID resource, Status error);

}  // namespace xserver
