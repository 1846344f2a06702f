// The turns that a server's two threads take over its sockets, for the baselines of rows whose requests the X server
// must serve on the thread that owns its windows. A socket thread takes the turn, waits until a socket is readable
// and posts `kReadable` to a window; the window's thread serves the request and hands the turn back with `Served`.
// The turn is a one-token semaphore, as the server's is.
#pragma once

#include <vector>

#include "base/win/handles.h"
#include "base/win/socket.h"

namespace bench {

class SocketTurns {
 public:
  static constexpr UINT kReadable = 1100;

  // Starts the socket thread; false from `Started` when the semaphore or the thread could not be made.
  SocketTurns(std::vector<SOCKET> sockets, HWND window)
      : sockets_{std::move(sockets)}, window_{window}, turn_{CreateSemaphoreA(nullptr, 1, 1, nullptr)} {
    if (turn_) thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
  }
  SocketTurns(const SocketTurns&) = delete;
  SocketTurns& operator=(const SocketTurns&) = delete;
  // The thread waits without end; it ends with the program.
  ~SocketTurns() { static_cast<void>(thread_.Release()); }

  bool Started() const { return thread_; }
  void Served() const { ReleaseSemaphore(turn_, 1, nullptr); }

 private:
  static DWORD WINAPI Run(void* parameter) {
    const SocketTurns& turns = *static_cast<const SocketTurns*>(parameter);
    while (true) {
      WaitForSingleObject(turns.turn_, INFINITE);
      fd_set readable{};
      for (const SOCKET socket : turns.sockets_) readable.fd_array[readable.fd_count++] = socket;
      timeval second{1, 0};
      const int found = select(0, &readable, nullptr, nullptr, &second);
      if (found < 0) return 1;
      if (found == 0) {
        turns.Served();
        continue;
      }
      if (!PostMessageA(turns.window_, kReadable, 0, 0)) return 1;
    }
  }

  const std::vector<SOCKET> sockets_;
  const HWND window_;
  const win::Handle turn_;
  win::Handle thread_;
};

}  // namespace bench
