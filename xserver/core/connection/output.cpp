// The output half of client_io.h.
#include <algorithm>
#include <new>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/transport/transport.h"

namespace xserver {
namespace {

// A connection's output is gathered in a buffer of this size; what would overflow it is sent at once with what it
// holds. A stream of small replies goes out in writes of kOutputChunk bytes.
constexpr size_t kOutputBufferSize = 6144;
constexpr size_t kOutputChunk = 4096;
constexpr size_t kLargestKeptBuffer = 2 * kOutputBufferSize;
// A proxy re-encodes and compresses what it sends, so its clients' output is gathered further.
constexpr size_t kProxyFlushThreshold = 32768;
// A client that does not read what it asks for would otherwise have the server keep all of it. Past this much
// unsent output its requests wait, and they are read again once its socket has taken half of it: far more than any
// client that reads can leave behind, so that none of them is ever held back.
constexpr size_t kMostUnsentOutput = 4 << 20;
constexpr size_t kUnsentOutputToResume = kMostUnsentOutput / 2;

// A client that hears from the server is probably in use, so it gets its full quota back.
void RestoreQuota(ClientRec& client) {
  if (client.requestQuota == kUnlimitedQuota) return;
  const bool foreground = clientTable.nClients == 1 || ClientOwnsFocusWindow(client);
  client.requestQuota = foreground ? kForegroundQuota : kOrdinaryQuota;
}

void DropOutput(OsCommRec& connection) {
  if (connection.output.capacity() > kLargestKeptBuffer) connection.output = std::vector<uint8_t>();
  connection.output.clear();
  connection.outputSent = 0;
}

void KeepUnsentOutput(OsCommRec& connection) {
  // Moving the rest down only now and then keeps a long backlog cheap.
  if (connection.outputSent < connection.output.size() / 2) return;
  const auto sent = static_cast<ptrdiff_t>(std::exchange(connection.outputSent, 0));
  connection.output.erase(connection.output.begin(), connection.output.begin() + sent);
}

// After these the socket takes no more output. Any other failure passes for a full socket, which is tried again when
// it is writable; those past reset and aborted would keep it writable and failing for as long as nobody reads it.
constexpr SocketError kEndedConnection[] = {
    SocketError::ConnectionReset,    SocketError::ConnectionAborted, SocketError::NetworkDown,
    SocketError::NetworkUnreachable, SocketError::NetworkReset,      SocketError::NotConnected,
    SocketError::ShutDown,           SocketError::TimedOut,          SocketError::HostUnreachable,
    SocketError::BadSocket,          SocketError::NotASocket,
};

bool criticalOutputPending = false;

size_t UnsentOutput(const OsCommRec& connection) { return connection.output.size() - connection.outputSent; }

void HoldBackIfFlooded(ClientRec& client) {
  const OsCommRec& connection = *client.osPrivate;
  if (connection.proxy || !socketSets.writeBlocked.Has(connection.fd)) return;
  if (UnsentOutput(connection) <= kMostUnsentOutput || socketSets.flooded.Has(connection.fd)) return;
  socketSets.flooded.Add(connection.fd);
  if (&client == clientTable.requestingClient) dispatchState.isItTimeToYield = true;
}

void ResumeIfDrained(const OsCommRec& connection) {
  if (!socketSets.flooded.Has(connection.fd) || UnsentOutput(connection) > kUnsentOutputToResume) return;
  socketSets.flooded.Remove(connection.fd);
  InterruptWait();
}

// Ends a connection whose output cannot be kept: its peer sees it closed at once. The socket's index stays the
// client's until the client is closed, so that no newcomer can be given it meanwhile.
void EndConnectionAtOnce(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  if (!connection.disconnected) TransShutdown(connection.fd, ShutdownHow::Both);
  connection.disconnected = true;
}

// Sends the first `most` bytes of what is unsent; the rest stays buffered.
int FlushOwnSocket(ClientRec& client, size_t most = SIZE_MAX) {
  OsCommRec& connection = *client.osPrivate;
  if (connection.disconnected) {
    DropOutput(connection);
    return -1;
  }
  const size_t end = connection.outputSent + std::min(most, UnsentOutput(connection));
  size_t attempt = end - connection.outputSent;
  while (connection.outputSent < end) {
    const std::span<const uint8_t> rest =
        std::span(connection.output).subspan(connection.outputSent, end - connection.outputSent);
    const std::span<const uint8_t> buffers[] = {rest.first(std::min(attempt, rest.size()))};
    const int written = WriteVectorToSocket(connection.fd, buffers);
    if (written > 0) {
      connection.outputSent += static_cast<size_t>(written);
      continue;
    }
    const SocketError error = TransLastError();
    const bool tooLong = error == SocketError::MessageTooLong;
    if (IsWouldBlock(error) || (tooLong && buffers[0].size() == 1)) {
      SetWriteBlocked(connection.fd, true);
      KeepUnsentOutput(connection);
      return 0;
    }
    if (!tooLong) {
      MarkClientException(client);
      DropOutput(connection);
      SetWriteBlocked(connection.fd, false);
      ResumeIfDrained(connection);
      return -1;
    }
    attempt = buffers[0].size() / 2;
  }
  SetWriteBlocked(connection.fd, false);
  ResumeIfDrained(connection);
  if (UnsentOutput(connection) != 0) {
    const auto sent = static_cast<ptrdiff_t>(std::exchange(connection.outputSent, 0));
    connection.output.erase(connection.output.begin(), connection.output.begin() + sent);
    return 0;
  }
  DropOutput(connection);
  if (std::exchange(connection.signalWhenDrained, false)) ClientSignal(client);
  return 0;
}

// What a write of `added` bytes onto `held` unsent ones sends of a connection of its own: everything when the buffer
// would overflow; else, when the write crosses a chunk's end, exactly that chunk; else a full chunk once there is one.
int FlushAfterWrite(ClientRec& client, size_t held, size_t added) {
  if (held + added > kOutputBufferSize) return FlushClient(client);
  if (held < kOutputChunk && held + added > kOutputChunk) return FlushOwnSocket(client, kOutputChunk);
  if (held + added >= kOutputChunk) return FlushClient(client);
  return 0;
}

}  // namespace

int WriteVectorToSocket(int socket, std::span<const std::span<const uint8_t>> buffers) {
  size_t written = 0;
  for (const std::span<const uint8_t> buffer : buffers) {
    if (buffer.empty()) continue;
    const int count = TransWrite(socket, buffer);
    if (count > 0) written += static_cast<size_t>(count);
    if (count < 0 || static_cast<size_t>(count) < buffer.size()) break;
  }
  if (written > 0) return static_cast<int>(written);
  // A message too long is kept too, for the writer to try less.
  const SocketError error = TransLastError();
  if (error != SocketError::MessageTooLong && std::ranges::find(kEndedConnection, error) == std::end(kEndedConnection))
    SetTransLastError(SocketError::WouldBlock);
  return -1;
}

void SetWriteBlocked(int socket, bool blocked) {
  if (blocked && !socketSets.writeBlocked.Has(socket)) InterruptWait();
  socketSets.writeBlocked.Set(socket, blocked);
}

int WriteToClient(ClientRec& client, std::span<const uint8_t> data) {
  if (!client.osPrivate) return -1;
  RestoreQuota(client);
  if (data.empty()) return 0;
  OsCommRec& connection = *client.osPrivate;
  const size_t held = UnsentOutput(connection);
  try {
    connection.output.insert(connection.output.end(), data.begin(), data.end());
    connection.output.resize(connection.output.size() + PadToUnit(data.size()) - data.size());
  } catch (const std::bad_alloc&) {
    DropOutput(connection);
    if (!connection.proxy) EndConnectionAtOnce(client);
    MarkClientException(client);
    return -1;
  }
  socketSets.outputPending.Add(connection.fd);
  if (!socketSets.writeBlocked.Has(connection.fd)) {
    int flushed = 0;
    if (!connection.proxy)
      flushed = FlushAfterWrite(client, held, UnsentOutput(connection) - held);
    else if (connection.output.size() >= kProxyFlushThreshold && client.replyBytesRemaining == 0)
      flushed = FlushClient(client);  // a proxy re-encodes whole packets, so a reply is never cut in the middle
    if (flushed < 0) return -1;
  }
  if (client.osPrivate) HoldBackIfFlooded(client);
  return static_cast<int>(data.size());
}

int FlushClient(ClientRec& client) {
  if (!client.osPrivate) return 0;
  socketSets.outputPending.Remove(client.osPrivate->fd);
  if (client.osPrivate->proxy) return client.osPrivate->proxy->Flush();
  return FlushOwnSocket(client);
}

void FlushAllOutput() {
  criticalOutputPending = false;
  // A client with more requests at hand will soon have more output to send with this.
  const SocketSet busy = socketSets.withInput & socketSets.Attended();
  for (const int socket : socketSets.outputPending - socketSets.writeBlocked) {
    ClientRec* client = socketSets.ClientOn(socket);
    if (!client || !client->osPrivate)
      socketSets.outputPending.Remove(socket);
    else if (client->osPrivate->proxy || !busy.Has(socket))
      FlushClient(*client);
  }
}

bool ClientOutputBlocked(const ClientRec& client) {
  // A proxy keeps its own queue and re-encodes whole packets; its clients are not held back here.
  const OsCommRec* connection = client.osPrivate.get();
  return connection && !connection->proxy && socketSets.writeBlocked.Has(connection->fd);
}

void SignalWhenOutputDrained(ClientRec& client) {
  if (!ClientOutputBlocked(client)) {
    ClientSignal(client);
    return;
  }
  client.osPrivate->signalWhenDrained = true;
}

bool NewOutputPending() { return !socketSets.outputPending.Empty(); }

void SetCriticalOutputPending() { criticalOutputPending = true; }

void FlushIfCriticalOutputPending() {
  if (criticalOutputPending) FlushAllOutput();
}

}  // namespace xserver
