// inetd.accept: connections a second that connect, echo and close, against a bare server with a thread for each.
#include <thread>

#include "bench/ratio.h"
#include "inetd/tests/fixture.h"

namespace {

using inetd::DaemonFixture;
using testing::TcpConnection;

constexpr int kConnections = 5000;

DWORD WINAPI EchoUntilClosed(void* argument) {
  const auto socket = reinterpret_cast<SOCKET>(argument);
  char bytes[256];
  for (int count; (count = recv(socket, bytes, sizeof bytes, 0)) > 0;) send(socket, bytes, count, 0);
  return closesocket(socket);
}

void ServeBarely(const testing::TcpListener& listener) {
  for (int i = 0; i < kConnections; ++i) {
    const SOCKET socket = accept(listener.Descriptor(), nullptr, nullptr);
    CloseHandle(CreateThread(nullptr, 0, EchoUntilClosed, reinterpret_cast<void*>(socket), 0, nullptr));
  }
}

double ConnectionRate(int port) {
  return kConnections / bench::Seconds([&] {
           for (int i = 0; i < kConnections; ++i)
             if (auto line = TcpConnection::Connect(port); !DaemonFixture::Echoes(line))
               throw std::runtime_error{"no echo"};
         });
}

// Wine does not count a process's handles, so each possible one is tried.
int CountHandles(DWORD processId) {
  constexpr uintptr_t kHighestHandle = 4 * 2 * kConnections;
  const win::Handle process{OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId)};
  int count = 0;
  for (uintptr_t value = 4; value < kHighestHandle; value += 4) {
    win::Handle copy;
    count += DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), copy.Put(), 0, FALSE,
                             DUPLICATE_SAME_ACCESS);
  }
  return count;
}

}  // namespace

int main() {
  const DaemonFixture fixture;
  const int port = fixture.AddListener("echo", "TCPecho");
  const testing::Program daemon = fixture.StartDaemon();
  testing::WaitFor([&] { return fixture.Reported(25022); }, "the daemon to be idle");
  const int threadsBefore = daemon.CurrentUsage().threads;
  const int handlesBefore = CountHandles(daemon.Id());
  const double ours = ConnectionRate(port);

  const testing::TcpListener listener;
  const std::jthread bare{ServeBarely, std::cref(listener)};
  bench::PrintRatio("inetd.accept", ours, ConnectionRate(listener.Port()));

  // A few belong to the C runtime and come once, with the first thread that ends.
  constexpr int kRuntimeHandles = 4;
  testing::WaitFor(
      [&] {
        return daemon.CurrentUsage().threads <= threadsBefore &&
               CountHandles(daemon.Id()) <= handlesBefore + kRuntimeHandles;
      },
      "the daemon to give back its threads and handles");
}
