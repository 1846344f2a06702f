// The thread that watches the sockets of all listener servers with one select.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>

#include "base/win/socket.h"
#include "inetd/daemon/platform.h"
#include "inetd/daemon/server.h"

namespace inetd {

class Listener {
 public:
  explicit Listener(std::deque<Server>& servers);
  ~Listener() { Stop(); }

  // Reports a failure. Starting twice does nothing.
  bool Start(HWND serverThreadWindow);
  void Stop();

  // Keeps the thread away from the servers, so that their sockets can be opened and withdrawn.
  class Pause {
   public:
    explicit Pause(Listener& listener);
    ~Pause();

   private:
    Listener& listener_;
    std::unique_lock<std::mutex> lock_;
  };

 private:
  void Run();
  bool ServeOnce();
  void Wake() const;

  std::deque<Server>& servers_;
  HWND serverThreadWindow_ = nullptr;
  // A datagram socket connected to itself, which ends the select early.
  win::Socket alarm_;

  std::mutex turn_;  // Held by the thread, unless it is paused.
  std::condition_variable resumed_;
  std::atomic<int> pauses_ = 0;
  bool ending_ = false;
  Thread thread_;
};

}  // namespace inetd
