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

// Output is gathered up to this size, because a send costs far more than a copy.
constexpr size_t kFlushThreshold = 32768;
constexpr size_t kLargestKeptBuffer = 4 * kFlushThreshold;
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

void FlushOwnSocket(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  const std::optional<size_t> sent =
      WriteToSocket(connection.fd, std::span(connection.output).subspan(connection.outputSent));
  if (!sent) MarkClientException(client);
  connection.outputSent += sent.value_or(0);
  const bool blocked = sent && connection.outputSent < connection.output.size();
  SetWriteBlocked(connection.fd, blocked);
  if (blocked) KeepUnsentOutput(connection);
  ResumeIfDrained(connection);
  if (blocked) return;
  DropOutput(connection);
  if (std::exchange(connection.signalWhenDrained, false)) ClientSignal(client);
}

}  // namespace

std::optional<size_t> WriteToSocket(int socket, std::span<const uint8_t> data) {
  size_t sent = 0;
  size_t limit = data.size();
  while (sent < data.size()) {
    const size_t attempt = std::min(limit, data.size() - sent);
    const int written = TransWrite(socket, data.subspan(sent, attempt));
    if (written > 0) {
      sent += static_cast<size_t>(written);
      continue;
    }
    const SocketError error = TransLastError();
    const bool tooLong = error == SocketError::MessageTooLong || error == SocketError::NoBuffers;
    if (written == 0 || IsWouldBlock(error) || (tooLong && attempt == 1)) break;
    if (!tooLong) return std::nullopt;
    limit = attempt / 2;
  }
  return sent;
}

void SetWriteBlocked(int socket, bool blocked) {
  if (blocked && !socketSets.writeBlocked.Has(socket)) InterruptWait();
  socketSets.writeBlocked.Set(socket, blocked);
}

bool WriteToClient(ClientRec& client, std::span<const uint8_t> data) {
  if (!client.osPrivate || client.noClientException != Success) return false;
  RestoreQuota(client);
  if (data.empty()) return true;
  OsCommRec& connection = *client.osPrivate;
  try {
    connection.output.insert(connection.output.end(), data.begin(), data.end());
    connection.output.resize(connection.output.size() + PadToUnit(data.size()) - data.size());
  } catch (const std::bad_alloc&) {
    DropOutput(connection);
    MarkClientException(client);
    return false;
  }
  socketSets.outputPending.Add(connection.fd);
  // A proxy re-encodes whole packets, so its clients' output is never cut in the middle of a reply.
  const bool canFlush = !connection.proxy || client.replyBytesRemaining == 0;
  if (connection.output.size() >= kFlushThreshold && canFlush && !socketSets.writeBlocked.Has(connection.fd))
    FlushClient(client);
  if (client.osPrivate) HoldBackIfFlooded(client);
  return client.noClientException == Success;
}

void FlushClient(ClientRec& client) {
  if (!client.osPrivate) return;
  socketSets.outputPending.Remove(client.osPrivate->fd);
  if (client.osPrivate->proxy)
    client.osPrivate->proxy->Flush();
  else
    FlushOwnSocket(client);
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
