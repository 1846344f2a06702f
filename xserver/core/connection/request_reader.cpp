#include "xserver/core/connection/request_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/transport/transport.h"

namespace xserver {
namespace {

constexpr size_t kHeaderSize = sizeof(RequestHeader);
constexpr size_t kBigHeaderSize = kHeaderSize + sizeof(uint32_t);
constexpr int kSmallestQuota = 8;
constexpr int kNoRequestYet = 0;
constexpr int kCloseClient = -1;
// Some socket libraries fail a large read that succeeds when it is smaller.
constexpr size_t kRetryReadSizes[] = {1024, 256};

int requestsThisTurn = 0;

// What the unread bytes tell of the next request.
struct Framing {
  size_t size = kHeaderSize;  // of the request, or of as much as is needed to learn that
  uint32_t units = 0;
  bool big = false;
  bool valid = true;
};

base::ByteOrder OrderOf(const ClientRec& client) {
  return client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little;
}

Framing FrameNextRequest(const ClientRec& client) {
  base::ByteReader in{client.osPrivate->input.Unread(), OrderOf(client)};
  in.Skip(offsetof(RequestHeader, length));
  const uint16_t units = in.U16();
  if (!in) return {};
  // Without big requests a length of 0 stands for a bare header, which its handler refuses.
  if (units != 0 || !client.bigRequests) return {std::max(units * kUnitSize, kHeaderSize), units};
  const uint32_t bigUnits = in.U32();
  if (!in) return {kBigHeaderSize};
  if (bigUnits < UnitsOf(kBigHeaderSize) || bigUnits > kMaxBigRequestLength + 1) return {.valid = false};
  return {bigUnits * kUnitSize, bigUnits - 1, true};
}

bool IsWhole(const ClientRec& client, const Framing& framing) {
  return client.osPrivate->input.Unread().size() >= framing.size;
}

void EndTurn() {
  dispatchState.isItTimeToYield = true;
  requestsThisTurn = 0;
}

void NoteInput(const ClientRec& client, bool pending) {
  socketSets.withInput.Set(client.osPrivate->fd, pending);
  if (!pending) EndTurn();
}

int ReadSome(OsCommRec& connection, std::span<uint8_t> room) {
  return connection.proxy ? connection.proxy->Read(room) : TransRead(connection.fd, room);
}

bool IsEndOfStream(int count) {
  if (count >= 0) return count == 0;
  return TransLastError() == SocketError::ConnectionReset || TransLastError() == SocketError::ShutDown;
}

// Reads once. False when the connection has ended.
bool Receive(OsCommRec& connection, size_t total) {
  FlushTextBatchBeforeMove();
  socketSets.readable.Remove(connection.fd);
  const std::span<uint8_t> room = connection.input.RoomFor(total);
  int count = ReadSome(connection, room);
  if (count < 0 && IsWouldBlock(TransLastError())) return true;
  for (const size_t size : kRetryReadSizes) {
    if (count < 0 && !IsEndOfStream(count) && room.size() >= size) count = ReadSome(connection, room.first(size));
  }
  if (count <= 0) return false;
  connection.input.Commit(static_cast<size_t>(count));
  inputStatistics.bytesRead += static_cast<size_t>(count);
  return true;
}

void TakeRequest(ClientRec& client, const Framing& framing) {
  InputBuffer& input = client.osPrivate->input;
  client.requestBuffer = input.Unread().data();
  client.requestLength = framing.units;
  if (framing.big) {
    std::memcpy(client.requestBuffer + kHeaderSize, client.requestBuffer, kHeaderSize);
    client.requestBuffer += kHeaderSize;
  }
  input.Consume(framing.size);
}

// Most requests name a resource in the word after their header. That of the next request, when it is already read,
// is fetched from memory while this one runs, so that a lookup among many resources seldom waits for it.
void PrefetchNextResource(ClientRec& client) {
  base::ByteReader in{client.osPrivate->input.Unread(), OrderOf(client)};
  in.Skip(kHeaderSize);
  const XID id = in.U32();
  if (in) PrefetchResource(id);
}

// A client that uses up its quota gets a smaller one, until the server next writes to it.
void ShareTime(ClientRec& client) {
  if (WorkPending()) return EndTurn();
  if (clientTable.nClients <= 1 || ++requestsThisTurn < client.requestQuota) return;
  EndTurn();
  if (client.requestQuota != kUnlimitedQuota && client.requestQuota > kSmallestQuota) client.requestQuota /= 2;
}

int ReadRequest(ClientRec& client) {
  Framing framing = FrameNextRequest(client);
  if (framing.valid && !IsWhole(client, framing)) {
    if (!Receive(*client.osPrivate, framing.size)) return kCloseClient;
    framing = FrameNextRequest(client);
  }
  if (!framing.valid) return kCloseClient;
  if (!IsWhole(client, framing)) {
    NoteInput(client, client.osPrivate->proxy && client.osPrivate->proxy->HasBufferedInput());
    return kNoRequestYet;
  }
  TakeRequest(client, framing);
  PrefetchNextResource(client);
  ShareTime(client);
  // What a proxy's decoder holds is input already read, as if it were in the buffer.
  const bool proxyHasMore = client.osPrivate->proxy && client.osPrivate->proxy->HasBufferedInput();
  // A read that filled the buffer probably left more behind, which is read at once rather than after a select: a
  // select costs as much as several large requests.
  const bool socketHasMore = client.osPrivate->input.Filled();
  const bool unlimited = client.requestQuota == kUnlimitedQuota;
  const bool whole = HasWholeRequest(client);
  NoteInput(client, unlimited || proxyHasMore || socketHasMore || whole);
  // But not in this turn: a client that keeps its socket full would otherwise be served for ever, before it has a
  // rival to count its quota against.
  if (!whole && !unlimited && !proxyHasMore) EndTurn();
  return static_cast<int>(framing.size);
}

}  // namespace

int ReadRequestFromClient(ClientRec& client) {
  try {
    return client.clientGone ? kCloseClient : ReadRequest(client);
  } catch (const std::bad_alloc&) {
    return kCloseClient;
  }
}

bool HasWholeRequest(const ClientRec& client) { return IsWhole(client, FrameNextRequest(client)); }

bool InsertFakeRequest(ClientRec& client, std::span<const uint8_t> bytes) {
  FlushTextBatchBeforeMove();
  try {
    client.osPrivate->input.Prepend(bytes);
  } catch (const std::bad_alloc&) {
    return false;  // the input is as it was
  }
  NoteInput(client, HasWholeRequest(client));
  return true;
}

void AppendFakeRequest(ClientRec& client, std::span<const uint8_t> bytes) {
  FlushTextBatchBeforeMove();
  client.osPrivate->input.Append(bytes);
  NoteInput(client, HasWholeRequest(client));
}

void RememberCurrentRequest(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  const std::span<const uint8_t> request{client.requestBuffer, std::max(client.Request().size(), kHeaderSize)};
  if (client.swapped) connection.unswappedRequest.assign(request.begin(), request.end());
  connection.currentRequest = client.swapped ? connection.unswappedRequest : request;
}

void UnreadCurrentRequest(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  if (connection.proxy) lbxHooks.NotePendingRequest(client);
  const std::span<const uint8_t> request = connection.currentRequest;
  base::ByteWriter wire{OrderOf(client)};
  wire.Bytes(request.first(kHeaderSize));
  const bool big = client.bigRequests && ListOf<RequestHeader>(request).front().length == 0;
  if (big) wire.U32(static_cast<uint32_t>(UnitsOf(request.size()) + 1));
  wire.Bytes(request.subspan(kHeaderSize));
  // A client behind a proxy that holds no input, as after a request that came in pieces, queues it again and goes on.
  if (connection.proxy && connection.input.Unread().empty()) return AppendFakeRequest(client, wire.View());
  InsertFakeRequest(client, wire.View());
  EndTurn();
}

std::vector<int> ChooseReadyClients() {
  std::vector<int> chosen;
  int highest = 0;
  for (const int socket : socketSets.Ready()) {
    const ClientRec* client = socketSets.ClientOn(socket);
    if (!client || (!chosen.empty() && client->priority < highest)) continue;
    if (client->priority != highest) chosen.clear();
    highest = client->priority;
    chosen.push_back(client->index);
  }
  return chosen;
}

bool IsStillReady(const ClientRec& client) { return socketSets.Ready().Has(ClientConnectionNumber(client)); }

}  // namespace xserver
