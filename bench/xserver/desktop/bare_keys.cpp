// bare_keys PORT: the least that a server does to pass a key from Windows to a client. A window takes the key
// messages, and each one is answered on the socket with 32 bytes.
#include <cstdlib>

#include "bench/xserver/desktop/bare_client.h"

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
  const win::Socket accepted = bench::AcceptClient(std::atoi(commandLine));
  if (!accepted) return 1;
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
