#include "xserver/companions/tcp_stream/tcp_stream.h"

#include <ws2tcpip.h>

namespace tcp_stream {

win::Socket Connect(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return {};
  win::Socket connection{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  const bool connected =
      connection && connect(connection.Get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  freeaddrinfo(found);
  if (!connected) return {};
  connection.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  return connection;
}

bool SendAll(const win::Socket& connection, base::ByteSpan bytes) {
  while (!bytes.empty()) {
    const int sent =
        send(connection.Get(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(sent));
  }
  return true;
}

bool ReceiveAll(const win::Socket& connection, std::span<uint8_t> buffer) {
  while (!buffer.empty()) {
    const int received =
        recv(connection.Get(), reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0);
    if (received <= 0) return false;
    buffer = buffer.subspan(static_cast<size_t>(received));
  }
  return true;
}

}  // namespace tcp_stream
