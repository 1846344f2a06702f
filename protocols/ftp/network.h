// What the FTP client needs of its surroundings: TCP connections, and the two ends of a transfer.
// protocols/ftp/windows/ implements them with Windows Sockets and files.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "protocols/ftp/status.h"

namespace ftp {

using Address = std::array<std::uint8_t, 4>;

struct Endpoint {
  Address address{};
  std::uint16_t port = 0;
};

// How long a call may wait without progress, and whether the user's Stop ends the wait.
struct Patience {
  std::chrono::milliseconds limit{0};  // zero: no limit
  bool stoppable = true;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // The number of bytes read; zero once the peer has closed its end.
  virtual Result<std::size_t> Read(std::span<char> buffer, Patience patience) = 0;
  virtual Status Write(std::string_view bytes, Patience patience) = 0;
  // Makes the coming close a reset, so that the peer does not take it for the end of a file.
  virtual void Abandon() = 0;
  virtual Endpoint Local() const = 0;
  virtual Endpoint Peer() const = 0;
};

class Listener {
 public:
  virtual ~Listener() = default;

  virtual Result<std::unique_ptr<Connection>> Accept(Patience patience) = 0;
  virtual Endpoint Local() const = 0;
};

class Network {
 public:
  virtual ~Network() = default;

  virtual Result<Address> Resolve(const std::string& host, Patience patience) = 0;
  virtual Result<std::unique_ptr<Connection>> Connect(Endpoint peer, Patience patience) = 0;
  // Listens on a free port of the given local address.
  virtual Result<std::unique_ptr<Listener>> Listen(Address local) = 0;
  // Whether the user has asked to stop the running operation.
  virtual bool Stopped() const = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The number of bytes read; zero at the end.
  virtual Result<std::size_t> Read(std::span<char> buffer) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status Write(std::string_view bytes) = 0;
};

inline std::string ToText(const Address& address, char separator = '.') {
  std::string text;
  for (const std::uint8_t part : address) {
    if (!text.empty()) text += separator;
    text += std::to_string(part);
  }
  return text;
}

}  // namespace ftp
