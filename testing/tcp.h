// TCP on the loopback address, for tests that play a client or a scripted peer. A test scripts a peer in line:
//
//   TcpListener host;
//   ... make the program connect to host.Port() ...
//   TcpConnection line = host.Accept();
//   line.Send("login: ");
//   EXPECT_EQ(line.ReceiveUntil("\r"), "guest\r");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "testing/wait.h"

namespace testing {

// A socket of either system.
class TcpSocket {
 public:
  TcpSocket();
  explicit TcpSocket(intptr_t descriptor) : descriptor_(descriptor) {}
  TcpSocket(TcpSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, kNone)) {}
  TcpSocket& operator=(TcpSocket&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~TcpSocket() { Close(); }

  intptr_t Descriptor() const { return descriptor_; }
  bool WaitReadable(Duration patience) const;
  void Close();

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t descriptor_;
};

class TcpConnection {
 public:
  explicit TcpConnection(TcpSocket socket);
  static std::optional<TcpConnection> TryConnect(int port);
  // Waits for the port to open; throws if it does not.
  static TcpConnection Connect(int port);

  bool Send(std::string_view bytes) const;

  // At the end of the stream or of patience these return what did arrive.
  std::string Receive(size_t count, Duration patience = kPatience);
  std::string ReceiveUntil(std::string_view ending, Duration patience = kPatience);
  std::string ReceiveSome(Duration patience = kPatience);
  std::string ReceiveToEnd(Duration patience = kPatience) { return Receive(std::string::npos, patience); }

  // Discards what arrives until the other side closes.
  [[nodiscard]] bool WaitForClose(Duration patience = kPatience);
  void FinishSending() const;
  void Close() { socket_.Close(); }
  intptr_t Descriptor() const { return socket_.Descriptor(); }

 private:
  bool ReadMore(Duration patience);
  std::string Take(size_t count);

  TcpSocket socket_;
  std::string unread_;
  bool closedByPeer_ = false;
};

class TcpListener {
 public:
  // Port 0 is any free one.
  explicit TcpListener(int port = 0);

  int Port() const { return port_; }
  intptr_t Descriptor() const { return socket_.Descriptor(); }
  std::optional<TcpConnection> TryAccept(Duration patience) const;
  // Throws when nobody comes.
  TcpConnection Accept() const;
  void Close() { socket_.Close(); }

 private:
  TcpSocket socket_;
  int port_;
};

// A port for a server to listen on, which no other test and no outgoing connection will take meanwhile.
int FreePort();

}  // namespace testing
