// The state that the parts of the transport layer share.
#pragma once

#include <mutex>

#include "xserver/core/transport/socket_library.h"

namespace xserver {

struct SocketEntry {
  SocketLibrary* library = nullptr;  // null while the entry is free
  SocketLibrary::Handle handle = 0;
  Transport transport = Transport::None;
  std::optional<SocketAddress> peer;  // as accept gave it
  bool listening = false;
  bool shutdownNeeded = false;  // a connection, which is shut down in both directions before it is closed
};

struct SocketTable {
  // Held for changes, and by the select thread whenever it reads; the main thread reads freely.
  std::mutex mutex;
  std::array<SocketEntry, kMaxSockets> entries;
  unsigned changeCount = 0;
  std::array<SocketLibrary*, kTransportTypes> libraries{};  // by Transport

  SocketLibrary*& LibraryOf(Transport transport) { return libraries[static_cast<int>(transport)]; }
};

inline SocketTable socketTable;

void SetTransLastError(SocketError error);
// Sets the error and reports it.
void FailSocketOperation(SocketError error, SocketOperation operation);

}  // namespace xserver
