// The operations of transport.h on single sockets.
#include <algorithm>

#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/transport/socket_table.h"
#include "xserver/core/transport/transport_table.h"

namespace xserver {
namespace {

using Handle = SocketLibrary::Handle;

// Each thread has its own, so a failure on the select thread does not replace the reason that the
// main thread is about to read. A success does not clear it.
thread_local SocketError lastError = SocketError::None;

// An entry counts as open while its library is set. The range is tested first, so kNoSocket never
// indexes the table. A bad index sets the error without a report.
SocketEntry* EntryOf(int socket) {
  const bool open = socket >= 0 && socket < kMaxSockets && socketTable.entries[socket].library;
  if (!open) lastError = SocketError::BadSocket;
  return open ? &socketTable.entries[socket] : nullptr;
}

// Calls a member of the socket's library, and reports its failure.
template <class Result, class... Parameters, class... Args>
Result Call(int socket, SocketOperation operation, Result (SocketLibrary::*member)(Handle, Parameters...),
            Args&&... args) {
  // An int result is a byte count, where 0 is a success, such as the end of a stream, and only a
  // negative number is a failure. Other results, bool or optional, tell success by their
  // conversion to bool.
  constexpr bool kGivesCount = std::is_same_v<Result, int>;
  Result result{};
  if constexpr (kGivesCount) result = -1;
  const SocketEntry* entry = EntryOf(socket);
  if (!entry) return result;
  result = (entry->library->*member)(entry->handle, std::forward<Args>(args)...);
  bool succeeded = static_cast<bool>(result);
  if constexpr (kGivesCount) succeeded = result >= 0;
  if (succeeded)
    NoteSocketSuccess(operation);
  else
    FailSocketOperation(entry->library->LastError(), operation);
  return result;
}

void CountSocket(Transport transport, int change) {
  transportStatus.Counters(transport).openSockets += change;
  frontendHooks.TransportCountersChanged();
}

// Closes the socket when the table is full.
int Enter(const SocketEntry& entry, SocketError errorWhenFull) {
  std::unique_lock lock{socketTable.mutex};
  // Takes the lowest free index, so numbers are reused: with 0, 1 and 2 open, closing 1 makes the
  // next socket 1 again.
  const auto free = std::ranges::find(socketTable.entries, nullptr, &SocketEntry::library);
  if (free == socketTable.entries.end()) {
    // No entry will own the handle, so it has to be closed here or it would leak.
    entry.library->Close(entry.handle);
    lastError = errorWhenFull;
    return kNoSocket;
  }
  *free = entry;
  const auto socket = static_cast<int>(free - socketTable.entries.begin());
  socketTable.openSockets.push_back(socket);
  ++socketTable.changeCount;
  // The mutex is not recursive, so it is released before the front end is called.
  lock.unlock();
  CountSocket(entry.transport, +1);
  return socket;
}

void CountConnection(Transport transport, int change) {
  transportStatus.Counters(transport).openConnections += change;
  frontendHooks.TransportCountersChanged();
}

}  // namespace

SocketError TransLastError() { return lastError; }

void SetTransLastError(SocketError error) { lastError = error; }

void FailSocketOperation(SocketError error, SocketOperation operation) {
  // The log may itself be a socket, whose failures must not be logged in turn.
  thread_local bool reporting = false;
  // The exchange returns the former value: the outer call sees false and reports, while a nested
  // one on the same thread sees true and only sets the error.
  if (!std::exchange(reporting, true)) {
    ReportSocketError(error, operation);
    reporting = false;
  }
  // Set after the report, since logging through a socket may change the last error on the way.
  lastError = error;
}

// The old sockets are closed first, whether the new library is null or not. Each entry keeps a
// pointer to its own library, through which TransClose closes it.
void SetTransportLibrary(Transport transport, SocketLibrary* library) {
  for (int socket = 0; socket < kMaxSockets; ++socket) {
    if (socketTable.entries[socket].transport == transport) TransClose(socket);
  }
  socketTable.LibraryOf(transport) = library;
  // The bit is cleared in any case and set again only for a library that is not null.
  transportStatus.enabled &= ~TransportBit(transport);
  if (library) transportStatus.enabled |= TransportBit(transport);
}

int OpenSocket(SocketLibrary& library, SocketKind kind, Transport transport) {
  const std::optional<Handle> handle = library.Socket(kind, transport);
  // Only a failed Socket call is reported. A full table just leaves NoBuffers as the last error.
  if (handle) return Enter({&library, *handle, transport}, SocketError::NoBuffers);
  FailSocketOperation(library.LastError(), SocketOperation::Socket);
  return kNoSocket;
}

int TransSocket(SocketKind kind, Transport transport) {
  // A transport that is down has no library to ask; its callers need not know whether it is up.
  if (!socketTable.LibraryOf(transport)) {
    FailSocketOperation(SocketError::NetworkDown, SocketOperation::Socket);
    return kNoSocket;
  }
  // Goes through the table's row, so that a library can supply its own way to open a socket.
  // LibrarySocket is the plain one and leads back to OpenSocket.
  return transportTable.Row(transport).operations.socket(kind, transport);
}

int TransAccept(int socket) {
  if (const SocketEntry* entry = EntryOf(socket)) {
    // Counted before the library is asked, so an accept that would block counts as well.
    ++transportStatus.Counters(entry->transport).accepted;
    frontendHooks.TransportCountersChanged();
  }
  SocketAddress peer;
  const std::optional<Handle> handle = Call(socket, SocketOperation::Accept, &SocketLibrary::Accept, peer);
  if (!handle) return kNoSocket;
  const SocketEntry& listener = socketTable.entries[socket];
  // The peer is stored so that TransGetPeerName can answer without the library. A connection
  // refused for lack of room is closed by Enter, with the error that this library prefers for it.
  return Enter({.library = listener.library,
                .handle = *handle,
                .transport = listener.transport,
                .peer = peer,
                .shutdownNeeded = true},
               listener.library->ErrorWhenTableIsFull());
}

void TransClose(int socket) {
  SocketEntry* entry = EntryOf(socket);
  if (!entry) return;
  std::unique_lock lock{socketTable.mutex};
  // Copies the entry and frees its slot in one step under the lock. The copy keeps the library and
  // handle for the calls below, which run unlocked so that a slow close does not hold up the
  // select thread.
  const SocketEntry closed = std::exchange(*entry, {});
  std::erase(socketTable.openSockets, socket);
  ++socketTable.changeCount;
  lock.unlock();
  // A peer that has gone already makes the shutdown fail, which the close does not mind.
  if (closed.shutdownNeeded) closed.library->Shutdown(closed.handle, ShutdownHow::Both);
  // The slot is free by now, so a failed close is reported but the index stays closed.
  if (!closed.library->Close(closed.handle)) FailSocketOperation(closed.library->LastError(), SocketOperation::Close);
  CountSocket(closed.transport, -1);
}

bool TransShutdown(int socket, ShutdownHow how) {
  const bool done = Call(socket, SocketOperation::Shutdown, &SocketLibrary::Shutdown, how);
  // After a shutdown of one direction the flag stays set, and TransClose still shuts down both.
  // Success proves that the index is that of an open entry, so the table is indexed directly.
  if (done && how == ShutdownHow::Both) socketTable.entries[socket].shutdownNeeded = false;
  return done;
}

bool TransBind(int socket, const SocketAddress& address) {
  return Call(socket, SocketOperation::Bind, &SocketLibrary::Bind, address);
}

bool TransListen(int socket, int backlog) {
  const bool listening = Call(socket, SocketOperation::Listen, &SocketLibrary::Listen, backlog);
  if (listening) socketTable.entries[socket].listening = true;
  return listening;
}

bool TransConnect(int socket, const SocketAddress& address) {
  const bool connected = Call(socket, SocketOperation::Connect, &SocketLibrary::Connect, address);
  if (connected) socketTable.entries[socket].shutdownNeeded = true;
  return connected;
}

bool TransSetNonBlocking(int socket) { return Call(socket, SocketOperation::Ioctl, &SocketLibrary::SetNonBlocking); }

bool TransSetOption(int socket, SocketOption option, int value) {
  return Call(socket, SocketOperation::SetOption, &SocketLibrary::SetOption, option, value);
}

std::optional<SocketAddress> TransGetPeerName(int socket) {
  // Accepted sockets have a stored peer. Others, such as connected ones, ask the library.
  if (const SocketEntry* entry = EntryOf(socket); entry && entry->peer) return entry->peer;
  return Call(socket, SocketOperation::GetPeerName, &SocketLibrary::PeerName);
}

std::optional<SocketAddress> TransGetSockName(int socket) {
  return Call(socket, SocketOperation::GetSockName, &SocketLibrary::SocketName);
}

Transport TransportOfSocket(int socket) {
  const SocketEntry* entry = EntryOf(socket);
  return entry ? entry->transport : Transport::None;
}

int TransRead(int socket, std::span<uint8_t> buffer) {
  return Call(socket, SocketOperation::Read, &SocketLibrary::Read, buffer);
}

int TransWrite(int socket, std::span<const uint8_t> data) {
  return Call(socket, SocketOperation::Write, &SocketLibrary::Write, data);
}

// Call forwards the sender by reference, so the library writes straight into the caller's
// variable.
int TransReceiveFrom(int socket, std::span<uint8_t> buffer, SocketAddress& sender) {
  return Call(socket, SocketOperation::ReceiveFrom, &SocketLibrary::ReceiveFrom, buffer, sender);
}

int TransSendTo(int socket, std::span<const uint8_t> data, const SocketAddress& receiver) {
  return Call(socket, SocketOperation::SendTo, &SocketLibrary::SendTo, data, receiver);
}

// Counts connections apart from the open sockets, which Enter and TransClose count. Every
// increment needs a decrement with the same transport, as nothing here checks the balance.
void IncrementTransportUse(Transport transport) { CountConnection(transport, +1); }

void DecrementTransportUse(Transport transport) { CountConnection(transport, -1); }

}  // namespace xserver
