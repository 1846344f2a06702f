#include "xserver/core/connection/proxy_link.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/transport/transport.h"

namespace xserver {

ProxyLink::ProxyLink(ClientRec& proxyClient)
    : proxyClient_(proxyClient), socket_(proxyClient.osPrivate->fd), outputClient_(&proxyClient) {
  FlushClient(proxyClient);
  OsCommRec& connection = *proxyClient.osPrivate;
  // What the socket would not take must still go out as it is.
  frontSent_ = std::exchange(connection.outputSent, 0);
  Enqueue(std::exchange(connection.output, {}));
  connection.proxy = this;
}

ClientRec* ProxyLink::AllocClientConnection() {
  const Time now = GetTimeInMillis();
  ClientRec* client = NextAvailableClient(
      std::make_unique<OsCommRec>(OsCommRec{.fd = socket_, .direct = false, .proxy = this, .waitingSince = now}));
  if (client) client->connectTime = now;
  return client;
}

std::vector<uint8_t> ProxyLink::TakeUnreadInput(ClientRec& client) {
  InputBuffer& input = client.osPrivate->input;
  std::vector<uint8_t> unread(input.Unread().begin(), input.Unread().end());
  input.Consume(unread.size());
  return unread;
}

void ProxyLink::SwitchClientInput(ClientRec& client, bool pending) {
  socketSets.clientOfSocket[socket_] = client.index;
  socketSets.withInput.Set(socket_, pending);
  if (pending)
    InterruptWait();
  else
    dispatchState.isItTimeToYield = true;
}

void ProxyLink::ForceOutput() {
  for (int index = clientTable.currentMaxClients - 1; index > 0; --index) {
    ClientRec* client = clientTable.slots[index];
    if (client && client->osPrivate && client->osPrivate->proxy == this)
      AppendOutput(*client, std::exchange(client->osPrivate->output, {}));
  }
}

void ProxyLink::UncompressedWriteToClient(ClientRec& client, std::span<const uint8_t> data) {
  AppendOutput(client, std::exchange(client.osPrivate->output, {}));
  std::vector<uint8_t> block(data.begin(), data.end());
  block.resize(PadToUnit(block.size()));
  // It continues a reply, whose end the re-encoder must learn.
  Reencode(client, PendingOf(client), block);
  CommitPending();
  if (&client != std::exchange(outputClient_, &client)) Enqueue(Pack(SwitchEvent(client), true));
  Enqueue(Pack(std::move(block), false));
  socketSets.outputPending.Add(socket_);
}

int ProxyLink::Flush() {
  ForceOutput();
  CommitPending();
  OsCommRec& connection = *proxyClient_.osPrivate;
  if (connection.disconnected) queue_.clear();
  bool failed = false;
  while (!queue_.empty()) {
    const std::span<const uint8_t> buffers[] = {std::span(queue_.front()).subspan(frontSent_)};
    const int sent = WriteVectorToSocket(socket_, buffers);
    if (sent < 0) {
      failed = !IsWouldBlock(TransLastError());
      break;
    }
    frontSent_ += static_cast<size_t>(sent);
    if (frontSent_ < queue_.front().size()) break;
    queue_.pop_front();
    frontSent_ = 0;
  }
  // The compressor's output follows what was queued before it started.
  int held = 0;
  if (queue_.empty() && !connection.disconnected) {
    held = FlushStream();
    failed = failed || (held < 0 && !IsWouldBlock(TransLastError()));
  }
  if (failed) {
    // The proxy's clients all go with its socket, which is ended at once; its index stays the proxy's until the
    // proxy's own client is closed.
    queue_.clear();
    held = 0;
    TransShutdown(socket_, ShutdownHow::Both);
    connection.disconnected = true;
    MarkClientException(proxyClient_);
  }
  if (queue_.empty()) frontSent_ = 0;
  SetWriteBlocked(socket_, !queue_.empty() || held != 0);
  return connection.disconnected ? -1 : 0;
}

void ProxyLink::ReturnConnection() {
  ForceOutput();
  CommitPending();
  Enqueue(TakeStreamOutput());
  std::vector<uint8_t> unsent;
  for (const std::vector<uint8_t>& block : queue_) {
    const size_t from = &block == &queue_.front() ? frontSent_ : 0;
    unsent.insert(unsent.end(), block.begin() + static_cast<ptrdiff_t>(from), block.end());
  }
  queue_.clear();
  frontSent_ = 0;
  OsCommRec& connection = *proxyClient_.osPrivate;
  connection.output = std::move(unsent);
  connection.outputSent = 0;
  connection.proxy = nullptr;
  if (!connection.output.empty()) socketSets.outputPending.Add(socket_);
  // Requests may already wait in its buffer, where the socket would not tell of them.
  SwitchClientInput(proxyClient_, HasWholeRequest(proxyClient_));
}

int ProxyLink::Read(std::span<uint8_t> buffer) { return TransRead(socket_, buffer); }

void ProxyLink::ForgetClient(const ClientRec& client) {
  if (outputClient_ == &client) outputClient_ = nullptr;
  if (pendingClient_ == &client) pendingClient_ = nullptr;
  if (socketSets.clientOfSocket[socket_] == client.index) socketSets.clientOfSocket[socket_] = proxyClient_.index;
}

void ProxyLink::AppendOutput(ClientRec& client, std::vector<uint8_t> block) {
  if (!block.empty()) Reencode(client, PendingOf(client), block);
  if (block.empty()) return;
  CommitPending();
  if (&client != std::exchange(outputClient_, &client)) Enqueue(Pack(SwitchEvent(client), true));
  pending_ = std::move(block);
  pendingClient_ = &client;
}

void ProxyLink::CommitPending() {
  if (!pending_.empty()) Enqueue(Pack(std::exchange(pending_, {}), true));
  pendingClient_ = nullptr;
}

void ProxyLink::Enqueue(std::vector<uint8_t> bytes) {
  constexpr size_t kJoinLimit = 32768;  // small blocks are joined, to be sent at once
  if (bytes.empty()) return;
  if (queue_.empty() || queue_.back().size() + bytes.size() > kJoinLimit)
    queue_.push_back(std::move(bytes));
  else
    queue_.back().insert(queue_.back().end(), bytes.begin(), bytes.end());
}

bool PrepareLargeReqBuffer(ClientRec& client, size_t size) {
  if (size < kUnitSize || size > kMaxBigRequestLength * kUnitSize) return false;
  FlushBatchedDrawing();
  client.osPrivate->largeRequest.clear();
  client.osPrivate->largeRequestSize = size;
  return true;
}

bool AppendToLargeReqBuffer(ClientRec& client, std::span<const uint8_t> piece) {
  OsCommRec& connection = *client.osPrivate;
  if (connection.largeRequestSize == 0) return false;
  if (connection.largeRequest.size() + piece.size() > connection.largeRequestSize) return false;
  connection.largeRequest.insert(connection.largeRequest.end(), piece.begin(), piece.end());
  return true;
}

int FinishLargeRequest(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  const size_t size = std::exchange(connection.largeRequestSize, 0);
  if (size == 0 || connection.largeRequest.size() != size) return 0;
  client.requestBuffer = connection.largeRequest.data();
  client.requestLength = static_cast<uint32_t>(size / kUnitSize);
  return static_cast<int>(size);
}

}  // namespace xserver
