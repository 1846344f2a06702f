#include "inetd/daemon/server.h"

#include <process.h>

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "base/win/module.h"
#include "inetd/daemon/events.h"

namespace inetd {
namespace {

constexpr int kBacklog = 5;
constexpr DWORD kConnectionPollMs = 5000;
constexpr DWORD kLibraryPollMs = 500;

void CloseSocket(SOCKET socket) {
  if (closesocket(socket) != 0) ReportCloseFailed(socket);
}

sockaddr_in ListeningAddress(const ServerEntry& server) {
  const servent* service = getservbyname(server.serviceName, server.protocol == Protocol::Tcp ? "tcp" : "udp");
  return {AF_INET, service ? static_cast<u_short>(service->s_port) : htons(static_cast<u_short>(server.port))};
}

bool Listen(SOCKET socket, const ServerEntry& server) {
  const sockaddr_in address = ListeningAddress(server);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ReportBindFailed(socket);
    return false;
  }
  u_long nonBlocking = 1;
  return (server.protocol == Protocol::Udp || listen(socket, kBacklog) == 0) &&
         ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

bool IsSignalled(HANDLE object, DWORD waitMs = 0) { return WaitForSingleObject(object, waitMs) == WAIT_OBJECT_0; }

}  // namespace

Server::Server(const ConfiguredServer& configured, ServerStatusEntry& status, std::mutex& connectionTable)
    : status_(status), connectionsLock_(connectionTable) {
  const ServerRecord& record = configured.record;
  base::CopyText(entry_.displayName, configured.displayName);
  base::CopyText(entry_.serviceName, record.serviceName);
  base::CopyText(entry_.libraryName, record.libraryName);
  base::CopyText(entry_.connectionName, record.functions.connection);
  base::CopyText(entry_.startName, record.functions.start);
  base::CopyText(entry_.stopName, record.functions.stop);
  base::CopyText(entry_.queryName, record.functions.query);
  entry_.protocol = record.protocol;
  entry_.kind = record.kind;
  entry_.port = record.port;
  entry_.socket = INVALID_SOCKET;
  entry_.listening = 1;
  entry_.automatic = configured.automatic;
  entry_.stopped = record.stopped;
}

void Server::SetStopped(bool stopped) {
  entry_.stopped = stopped;
  SetStatusStopped(status_, stopped);
}

bool Server::SetStartType(bool automatic) {
  entry_.automatic = automatic;
  const bool stored = StoreStartType(entry_.displayName, automatic);
  status_.automatic = automatic;
  return stored;
}

bool Server::LoadServerLibrary() {
  if (const auto path = FindServerLibrary(entry_.libraryName); path && !entry_.module)
    entry_.module = LoadLibraryExA(path->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!entry_.module) ReportError(Event::LibraryNotLoaded, entry_.libraryName);
  return entry_.module;
}

bool Server::FreeServerLibrary() {
  if (entry_.module && !FreeLibrary(entry_.module)) {
    ReportError(Event::LibraryNotFreed, entry_.libraryName);
    return false;
  }
  entry_.module = nullptr;
  entry_.connection = nullptr;
  entry_.start = nullptr;
  entry_.stop = nullptr;
  entry_.query = nullptr;
  libraryLock_ = nullptr;
  return true;
}

template <class Function>
Function* Server::Bind(const char* name) const {
  auto* function = win::FindExport<Function>(entry_.module, name);
  if (!function) ReportError(Event::EntryPointMissing, name);
  return function;
}

bool Server::BindLibraryServer() {
  if (!LoadServerLibrary()) return false;
  entry_.start = Bind<StartFunction>(entry_.startName);
  entry_.stop = Bind<StopFunction>(entry_.stopName);
  entry_.query = Bind<QueryFunction>(entry_.queryName);
  if (entry_.start && entry_.stop && entry_.query) return true;
  FreeServerLibrary();
  return false;
}

bool Server::BindListenerLibrary(StoppedCallback* markStopped) {
  if (!LoadServerLibrary()) return false;
  if (const auto introduce = Bind<GetProgEntryPtFunction>("GetProgEntryPt")) introduce(markStopped);
  entry_.connection = Bind<ConnectionFunction>(entry_.connectionName);
  const auto getLock = Bind<GetCriticalSectionFunction>("GetCriticalSection");
  libraryLock_ = entry_.connection && getLock ? getLock() : nullptr;
  if (libraryLock_) return true;
  FreeServerLibrary();
  return false;
}

bool Server::OpenListener() {
  const SOCKET opened = socket(AF_INET, entry_.protocol == Protocol::Tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
  if (opened == INVALID_SOCKET) {
    ReportError(Event::SocketFailed, entry_.serviceName);
    return false;
  }
  if (!Listen(opened, entry_)) {
    CloseSocket(opened);
    return false;
  }
  entry_.socket = opened;
  entry_.listening = 1;
  return true;
}

bool Server::Start(StoppedCallback* markStopped) {
  bool started = true;
  if (entry_.kind == ServerKind::Listener) {
    started = entry_.socket != INVALID_SOCKET || (BindListenerLibrary(markStopped) && OpenListener());
    open_ = started;
  } else {
    started = BindLibraryServer();
    if (started) entry_.start();
  }
  SetStopped(!started);
  return started;
}

void Server::Refresh() {
  if (entry_.kind == ServerKind::Library && !entry_.stopped && !(entry_.query && entry_.query(&entry_)))
    SetStopped(true);
}

void Server::RequestStop(LPARAM argument) {
  if (entry_.kind == ServerKind::Library) {
    if (entry_.stop && !entry_.stopped) entry_.stop(argument);
    return;
  }
  open_ = false;
  const std::lock_guard lock{connectionsLock_};
  for (ConnectionBlock& block : entry_.blocks)
    if (block.socket != 0) block.stopRequested = 1;
}

bool Server::WaitUntilIdle(HANDLE giveUp) {
  while (entry_.query && entry_.query(&entry_) == 1)
    if (IsSignalled(giveUp, kLibraryPollMs)) return false;

  // A thread runs the library's code for a moment after it has counted itself out, so wait for the thread itself.
  // The lock is the whole daemon's, and is not held while waiting; no thread is added while the server stops.
  std::vector<win::Handle> threads;
  {
    const std::lock_guard lock{connectionsLock_};
    threads.swap(threads_);
  }
  for (; !threads.empty(); threads.pop_back()) {
    const HANDLE either[] = {threads.back(), giveUp};
    if (WaitForMultipleObjects(std::size(either), either, FALSE, INFINITE) == WAIT_OBJECT_0) continue;
    const std::lock_guard lock{connectionsLock_};
    std::ranges::move(threads, std::back_inserter(threads_));
    return false;
  }
  while (libraryLock_ && CountConnections(0) > 0)
    if (IsSignalled(giveUp, kConnectionPollMs)) return false;
  return true;
}

bool Server::FinishStop() {
  if (entry_.socket != INVALID_SOCKET) CloseSocket(entry_.socket);
  entry_.socket = INVALID_SOCKET;
  if (entry_.kind == ServerKind::Library && !FreeServerLibrary()) return false;
  SetStopped(true);
  return true;
}

void Server::Unload() {
  FinishStop();
  FreeServerLibrary();
}

int Server::CountConnections(int change) {
  EnterCriticalSection(libraryLock_);
  const int count = entry_.activeConnections += change;
  LeaveCriticalSection(libraryLock_);
  return count;
}

ConnectionBlock* Server::AllocateConnectionBlock(SOCKET socket, HWND serverThreadWindow) {
  for (ConnectionBlock& block : entry_.blocks) {
    if (block.socket != 0) continue;
    block.serverThreadWindow = serverThreadWindow;
    block.stopRequested = 0;
    block.server = &entry_;
    block.socket = socket;
    return &block;
  }
  ReportInformation(Event::NoFreeBlock);
  return nullptr;
}

bool Server::StartConnectionThread(ConnectionBlock& block) {
  CountConnections(+1);
  unsigned id = 0;
  win::Handle thread{reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry_.connection, &block, 0, &id))};
  if (!thread) {
    ReportError(Event::ConnectionThreadFailed);
    CountConnections(-1);
    block.socket = 0;
    return false;
  }
  block.threadId = id;
  block.thread = thread;
  threads_.push_back(std::move(thread));
  SetStopped(false);
  return true;
}

void Server::HandOverConnection(HWND serverThreadWindow) {
  const bool udp = entry_.protocol == Protocol::Udp;
  const SOCKET connection = udp ? entry_.socket : accept(entry_.socket, nullptr, nullptr);
  if (connection == INVALID_SOCKET) return ReportWinsockError(Event::AcceptFailed);
  if (udp) entry_.listening = 0;

  constexpr size_t kThreadsKept = 2 * kMaxConnections;
  if (threads_.size() >= kThreadsKept) ForgetEndedThreads();
  const std::lock_guard lock{connectionsLock_};
  ConnectionBlock* block = AllocateConnectionBlock(connection, serverThreadWindow);
  if (block && StartConnectionThread(*block)) return;
  if (udp) {
    entry_.listening = 1;
  } else {
    CloseSocket(connection);
  }
}

void Server::ForgetEndedThreads() {
  if (!open_) return;
  const std::lock_guard lock{connectionsLock_};
  std::erase_if(threads_, [](HANDLE thread) { return IsSignalled(thread); });
}

}  // namespace inetd
