// The state that the parts of the transport layer share.
#pragma once

#include <mutex>

#include "xserver/core/transport/socket_library.h"

namespace xserver {

// The option areas and sizes of an entry are kept as the socket libraries have them, cleared.
inline constexpr size_t kSocketOptionAreaSize = 20;
inline constexpr uint16_t kClearedSizes[] = {8192, 4096};

struct SocketEntry {
  static constexpr SocketLibrary::Handle kNoHandle = ~SocketLibrary::Handle{0};

  SocketLibrary* library = nullptr;  // null while the entry is free
  SocketLibrary::Handle handle = kNoHandle;
  Transport transport = Transport::None;
  std::optional<SocketAddress> peer;  // as accept gave it
  bool listening = false;
  bool shutdownNeeded = false;  // a connection, which is shut down in both directions before it is closed
  std::array<std::array<uint8_t, kSocketOptionAreaSize>, 2> optionAreas{};
  std::array<uint16_t, 2> sizes{kClearedSizes[0], kClearedSizes[1]};
};

struct SocketTable {
  // Held for changes, and by the select thread whenever it reads; the main thread reads freely.
  std::mutex mutex;
  std::array<SocketEntry, kMaxSockets> entries;
  std::vector<int> openSockets;  // in the order in which they were opened
  unsigned changeCount = 0;      // raised by every open and close, so that a select knows its indexes are stale
  std::array<SocketLibrary*, kTransportTypes> libraries{};  // by Transport

  SocketLibrary*& LibraryOf(Transport transport) { return libraries[static_cast<int>(transport)]; }
};

inline SocketTable socketTable;

// Enters a new socket of the library into the table; kNoSocket, with the error NoBuffers, when it is full.
int OpenSocket(SocketLibrary& library, SocketKind kind, Transport transport);
// Sets the error and reports it.
void FailSocketOperation(SocketError error, SocketOperation operation);

}  // namespace xserver
