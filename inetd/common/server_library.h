// What the daemon and a server library share; docs/inetd.md describes their duties. The layouts are fixed, since the
// library receives pointers into the daemon's table.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace inetd {

enum class Protocol : int32_t { Tcp = 0, Udp = 1 };

enum class ServerKind : int32_t {
  Library = 1,   // The library runs its server by itself.
  Listener = 2,  // The daemon listens, and hands each connection to the library.
};

inline constexpr size_t kMaxServers = 32;
inline constexpr size_t kMaxConnections = 64;
inline constexpr size_t kDisplayNameSize = 128;
inline constexpr size_t kNameSize = 65;
inline constexpr size_t kLibraryNameSize = 261;

struct ServerEntry;

// The argument is a ConnectionBlock.
using ConnectionFunction = unsigned __stdcall(void* block);
using StartFunction = void();
using StopFunction = void(LPARAM argument);
// 1 while the server runs.
using QueryFunction = int(ServerEntry* server);

using StoppedCallback = BOOL(const char* displayName);
using GetProgEntryPtFunction = void(StoppedCallback* callback);
using GetCriticalSectionFunction = CRITICAL_SECTION*();

#pragma pack(push, 1)

struct ConnectionBlock {
  volatile SOCKET socket;  // 0 while the block is free; for UDP, the listening socket.
  HWND serverThreadWindow;
  unsigned threadId;
  HANDLE thread;  // The daemon closes it.
  volatile int32_t stopRequested;
  ServerEntry* server;
};

struct ServerEntry {
  char displayName[kDisplayNameSize];
  char serviceName[kNameSize];
  Protocol protocol;
  ServerKind kind;
  int32_t port;
  SOCKET socket;
  volatile int32_t listening;  // Clear while a UDP socket is with the library.
  int32_t reserved[2];
  int32_t automatic;
  volatile int32_t stopped;
  HMODULE module;
  char libraryName[kLibraryNameSize];
  char connectionName[kNameSize];
  char startName[kNameSize];
  char stopName[kNameSize];
  char queryName[kNameSize];
  ConnectionFunction* connection;
  StartFunction* start;
  StopFunction* stop;
  QueryFunction* query;
  ConnectionBlock blocks[kMaxConnections];
  int32_t activeConnections;  // Guarded by the library's critical section.
};

#pragma pack(pop)

static_assert(sizeof(void*) != 4 || (sizeof(ConnectionBlock) == 24 && sizeof(ServerEntry) == 2310));

// What a connection function must do last. The block may be given to another connection at once.
inline void FinishConnection(ConnectionBlock& block, CRITICAL_SECTION& lock) {
  ServerEntry& server = *block.server;
  if (server.protocol == Protocol::Tcp) closesocket(block.socket);
  EnterCriticalSection(&lock);
  block.socket = 0;
  --server.activeConnections;
  if (server.protocol == Protocol::Udp) server.listening = 1;
  LeaveCriticalSection(&lock);
}

}  // namespace inetd
