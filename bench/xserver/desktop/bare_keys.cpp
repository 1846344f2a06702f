// bare_keys PORT: the least that a server does to pass a key from Windows to a client. A window takes the key
// messages, and each one is answered on the socket with 32 bytes.
#include <cstdlib>

#include "base/win/socket.h"

namespace {

constexpr int kEventBytes = 32;
SOCKET client = INVALID_SOCKET;

LRESULT CALLBACK KeyWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    const char event[kEventBytes] = {};
    send(client, event, sizeof event, 0);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const win::Winsock winsock;
  const win::Socket listener{socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::atoi(commandLine)))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  listen(listener.Get(), 1);
  const win::Socket accepted{accept(listener.Get(), nullptr, nullptr)};
  accepted.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  client = accepted.Get();

  const WNDCLASSA keys{.lpfnWndProc = KeyWindow, .hInstance = instance, .lpszClassName = "BareKeys"};
  RegisterClassA(&keys);
  ShowWindow(CreateWindowA(keys.lpszClassName, "BareKeys", WS_OVERLAPPEDWINDOW, 100, 100, 208, 177, nullptr, nullptr,
                           instance, nullptr),
             SW_SHOW);
  for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
