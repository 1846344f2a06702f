// All servers of the daemon, and the requests that start and stop them. Requests come from one thread at a time.
#pragma once

#include <mutex>

#include "inetd/daemon/listener.h"

namespace inetd {

class ServerTable {
 public:
  // A request that waits for a server gives up once `ending` is set.
  explicit ServerTable(HANDLE ending) : ending_(ending) {}

  // Creates the status area and fills it and the table from the registry.
  bool Load();
  void PublishConfigurationWindow(HWND window) { status_->configurationWindow = HandleToLong(window); }
  bool StartListener(HWND serverThreadWindow) { return listener_.Start(serverThreadWindow); }

  void StartServersAtStartup();
  bool StartServer(size_t index);
  bool StopServer(size_t index, LPARAM argument);
  bool SetStartType(size_t index, bool automatic);
  void RefreshLibraryServers();
  void StopAllServers();

 private:
  static BOOL MarkServerStopped(const char* displayName);

  HANDLE ending_;
  PublishedStatus status_;
  // Guards the connection blocks of all servers.
  std::mutex connectionTable_;
  std::deque<Server> servers_;
  Listener listener_{servers_};
};

}  // namespace inetd
