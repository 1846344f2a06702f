// bare_echo PORT [FOLDER|FOLDER...]: the least that a server does for a round trip when, as the X server does, one
// thread waits on the sockets and the window thread serves the clients. The two take turns with a one-token
// semaphore: the socket thread takes the turn, selects, and posts the readable socket to a window; the thread that
// owns the window pulls the message, answers whatever arrived with 32 bytes and hands the turn back. Given font
// folders, it first reads the next of their font files whole, as a server that opens a font nobody holds must.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/socket.h"
#include "bench/xserver/socket_turns.h"

namespace {

std::vector<std::string> FontFiles(const char* folders) {
  std::vector<std::string> files;
  for (const std::string_view folder : base::Split(folders, '|')) {
    const std::string base = std::string(base::Trim(folder));
    if (base.empty()) continue;
    const std::string slash = base.ends_with('\\') ? "" : "\\";
    for (const WIN32_FIND_DATAA& found : win::FindFiles(base + slash + "*.pcf*")) {
      files.push_back(base + slash + found.cFileName);
    }
  }
  return files;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const win::Winsock winsock;
  char* folders = nullptr;
  const long port = std::strtol(commandLine, &folders, 10);
  const std::vector<std::string> fontFiles = FontFiles(folders);
  if (fontFiles.empty() && !base::Trim(folders).empty()) return 3;  // it would not do what it stands for
  size_t nextFont = 0;
  const win::Socket listener{socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
  listen(listener.Get(), 1);
  const win::Socket client{accept(listener.Get(), nullptr, nullptr)};
  client.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  client.SetNonBlocking();

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "BareEcho";
  if (!RegisterClassA(&windowClass)) return 1;
  const HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, instance, nullptr);
  if (!window) return 1;
  const bench::SocketTurns turns{{listener.Get(), client.Get()}, window};
  if (!turns.Started()) return 1;

  char buffer[4096] = {};
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message != bench::SocketTurns::kReadable) {
      DispatchMessageA(&message);
      continue;
    }
    if (recv(client.Get(), buffer, sizeof buffer, 0) <= 0) return 0;
    if (!fontFiles.empty()) {
      if (!win::ReadWholeFile(fontFiles[nextFont])) return 2;
      nextFont = (nextFont + 1) % fontFiles.size();
    }
    send(client.Get(), buffer, 32, 0);
    turns.Served();
  }
  return 0;
}
