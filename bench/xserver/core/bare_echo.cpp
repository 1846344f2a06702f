// bare_echo PORT: the least that a server does for a round trip. It answers whatever arrives with 32 bytes.
#include <cstdlib>

#include "base/win/socket.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const win::Winsock winsock;
  const win::Socket listener{socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::atoi(commandLine)))};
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
    send(client.Get(), buffer, 32, 0);
  }
}
