// The daemon's work, apart from how it was started: the worker thread, which loads the servers and owns them, and the
// configuration thread, which starts them and takes the server manager's requests.
#pragma once

#include <future>

#include "inetd/daemon/platform.h"

namespace inetd {

class ServerTable;

class Worker {
 public:
  explicit Worker(bool insideService) : insideService_(insideService) {}
  // Stops all servers and waits for the threads.
  ~Worker();

  bool Start();
  // False when the worker has failed and serves nothing.
  bool WaitUntilServing() { return serving_.get_future().get(); }

  // Only the worker thread pauses; the servers go on serving.
  void Suspend();
  void Resume();

 private:
  void Run();
  void Serve(ServerTable& servers);
  void RunConfiguration(ServerTable& servers, HWND serverThreadWindow);
  void ReportServing(bool serving);

  bool insideService_;
  bool suspended_ = false;
  win::Handle ending_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  std::promise<bool> serving_;
  std::once_flag reported_;
  Thread thread_;
};

}  // namespace inetd
