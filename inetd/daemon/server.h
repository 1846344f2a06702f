// One configured server: its library, its socket and its connection threads.
#pragma once

#include <mutex>

#include "inetd/daemon/published_status.h"

namespace inetd {

class Server {
 public:
  // `connectionTable` is the daemon's one connection-table lock.
  Server(const ConfiguredServer& configured, ServerStatusEntry& status, std::mutex& connectionTable);

  const ServerEntry& Entry() const { return entry_; }
  void SetStopped(bool stopped);
  bool SetStartType(bool automatic);
  // Whether the start type allows it is the caller's matter. A running library server is started again; a listener
  // that is open stays as it is.
  bool Start(StoppedCallback* markStopped);
  void Refresh();

  // Stopping has three steps, so that at shutdown all servers wind down together. The listener must be paused for the
  // first. `giveUp` is a waitable handle; after it is signalled the server is left as it is.
  void RequestStop(LPARAM argument);
  bool WaitUntilIdle(HANDLE giveUp);
  bool FinishStop();
  void Unload();

  // For the listener thread.
  bool TakesConnections() const { return open_ && entry_.listening; }
  void HandOverConnection(HWND serverThreadWindow);
  void ForgetEndedThreads();

 private:
  bool LoadServerLibrary();
  bool FreeServerLibrary();
  template <class Function>
  Function* Bind(const char* name) const;
  bool BindLibraryServer();
  bool BindListenerLibrary(StoppedCallback* markStopped);
  bool OpenListener();

  ConnectionBlock* AllocateConnectionBlock(SOCKET socket, HWND serverThreadWindow);
  bool StartConnectionThread(ConnectionBlock& block);
  // Returns the new count.
  int CountConnections(int change);

  ServerEntry entry_{};
  ServerStatusEntry& status_;
  CRITICAL_SECTION* libraryLock_ = nullptr;
  bool open_ = false;  // The socket is the listener's to watch.

  // The connection-table lock: guards the taking of blocks, their stop requests, and the threads.
  std::mutex& connectionsLock_;
  std::vector<win::Handle> threads_;
};

}  // namespace inetd
