// The one client of a bare program: taken on a loopback port, with sends that go out at once as the server's do.
#pragma once

#include "base/win/socket.h"

namespace bench {

// An invalid socket when the port cannot be had.
inline win::Socket AcceptClient(int port) {
  const win::Socket listener{socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{AF_INET, htons(static_cast<u_short>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  listen(listener.Get(), 1);
  win::Socket accepted{accept(listener.Get(), nullptr, nullptr)};
  if (accepted) accepted.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  return accepted;
}

}  // namespace bench
