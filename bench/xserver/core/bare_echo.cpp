// bare_echo PORT [FOLDER|FOLDER...]: the least that a server does for a round trip. It answers whatever arrives with
// 32 bytes. Given font folders, it first reads the next of their font files whole, as a server that opens a font
// nobody holds must.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/socket.h"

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

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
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
  char buffer[4096] = {};
  while (true) {
    fd_set readable{2, {listener.Get(), client.Get()}};
    timeval second{1, 0};
    if (select(0, &readable, nullptr, nullptr, &second) == 0) continue;
    if (recv(client.Get(), buffer, sizeof buffer, 0) <= 0) return 0;
    if (!fontFiles.empty()) {
      if (!win::ReadWholeFile(fontFiles[nextFont])) return 2;
      nextFont = (nextFont + 1) % fontFiles.size();
    }
    send(client.Get(), buffer, 32, 0);
  }
}
