// bare_windows PORT: what a server needs to make a framed window for a client and tell it that the window is shown.
// Each request of kRequestBytes that arrives destroys the window of the request before; a request that starts with a
// non-zero byte then makes and shows a new one. Each is answered with 32 bytes once its windows are done. As in the
// X server, a socket thread waits for the requests and the thread that owns the windows serves them in turns.
#include <cstdlib>

#include "bench/xserver/desktop/bare_client.h"
#include "bench/xserver/socket_turns.h"

namespace {

constexpr int kRequestBytes = 48;  // a CreateWindow with two values and a MapWindow
constexpr int kEventBytes = 32;

bool ReceiveRequest(SOCKET client, char (&request)[kRequestBytes]) {
  for (int held = 0; held < kRequestBytes;) {
    const int got = recv(client, request + held, kRequestBytes - held, 0);
    if (got <= 0) return false;
    held += got;
  }
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const win::Winsock winsock;
  const win::Socket client = bench::AcceptClient(std::atoi(commandLine));
  if (!client) return 1;

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "Bare";
  RegisterClassA(&windowClass);
  const win::OwnedWindow turnsWindow{
      CreateWindowA("Bare", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance, nullptr)};
  const bench::SocketTurns turns{{client.Get()}, turnsWindow};
  if (!turnsWindow || !turns.Started()) return 1;
  HWND window = nullptr;
  for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) {
    if (message.message != bench::SocketTurns::kReadable) {
      DispatchMessageA(&message);
      continue;
    }
    char request[kRequestBytes];
    if (!ReceiveRequest(client.Get(), request)) return 0;
    if (window) DestroyWindow(window);
    window = nullptr;
    if (request[0] != 0) {
      window =
          CreateWindowA("Bare", "Bare", WS_OVERLAPPEDWINDOW, 100, 100, 208, 177, nullptr, nullptr, instance, nullptr);
      ShowWindow(window, SW_SHOW);
      for (MSG queued; PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&queued);
    }
    const char event[kEventBytes] = {1};
    send(client.Get(), event, sizeof event, 0);
    turns.Served();
  }
  return 0;
}
