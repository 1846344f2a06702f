/*
 * Wraps blocking IPv4 loopback sockets for Winsock and POSIX. A connection gathers what it
 * receives in unread_: ReadMore waits and appends, the Receive calls repeat that until they have
 * enough, and Take cuts the result off the front, so surplus bytes stay for the next call.
 * Patience limits each wait for more data, not the call as a whole. TcpSocket owns the descriptor,
 * and moving it hands the descriptor on.
 */
#include "testing/tcp.h"

#ifdef _WIN32
#include <ws2tcpip.h>

#include "base/win/socket.h"
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <random>
#include <stdexcept>

namespace testing {
namespace {

#ifdef _WIN32
const win::Winsock winsock;
constexpr int kSendFlags = 0;
constexpr int kShutSending = SD_SEND;
#else
// Without this flag, sending to a peer that has closed would raise SIGPIPE and end the test
// program; with it send just fails.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutSending = SHUT_WR;
// Lends close its Winsock name, so that Close needs no case for each system.
constexpr auto closesocket = close;
#endif

struct LoopbackAddress : sockaddr_in {
  explicit LoopbackAddress(int port) : sockaddr_in{} {
    sin_family = AF_INET;
    sin_port = htons(port);
    sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  sockaddr* Generic() { return reinterpret_cast<sockaddr*>(this); }
};

bool Bind(const TcpSocket& socket, int port) {
  // The temporary address lives until the end of the full expression, so the pointer is valid
  // during the call.
  return bind(socket.Descriptor(), LoopbackAddress{port}.Generic(), sizeof(sockaddr_in)) == 0;
}

void SwitchOn(const TcpSocket& socket, int level, int option) {
  const int on = 1;
  setsockopt(socket.Descriptor(), level, option, reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

TcpSocket::TcpSocket() : descriptor_(socket(AF_INET, SOCK_STREAM, 0)) {}

// Also true at the end of the stream, where recv returns 0 at once, and on a listening socket when
// a connection is pending.
bool TcpSocket::WaitReadable(Duration patience) const {
  pollfd wanted{static_cast<decltype(pollfd::fd)>(descriptor_), POLLIN};
#ifdef _WIN32
  return WSAPoll(&wanted, 1, static_cast<int>(patience.count())) > 0;
#else
  return poll(&wanted, 1, static_cast<int>(patience.count())) > 0;
#endif
}

void TcpSocket::Close() {
  // The exchange leaves kNone behind, so a second Close, or the destructor after it, cannot close
  // a descriptor number that has since been given to something else.
  if (descriptor_ != kNone) closesocket(std::exchange(descriptor_, kNone));
}

TcpConnection::TcpConnection(TcpSocket socket) : socket_(std::move(socket)) {
  // Small writes go out at once instead of being held back by Nagle's algorithm.
  SwitchOn(socket_, IPPROTO_TCP, TCP_NODELAY);
}

std::optional<TcpConnection> TcpConnection::TryConnect(int port) {
  // A new socket for each try, since one whose connect has failed cannot portably be used again.
  TcpSocket socket;
  if (connect(socket.Descriptor(), LoopbackAddress{port}.Generic(), sizeof(sockaddr_in)) != 0) return std::nullopt;
  return TcpConnection{std::move(socket)};
}

TcpConnection TcpConnection::Connect(int port) {
  std::optional<TcpConnection> connection;
  if (!Eventually([&] { return (connection = TryConnect(port)).has_value(); }))
    throw std::runtime_error{"nobody listens on port " + std::to_string(port)};
  return std::move(*connection);
}

bool TcpConnection::Send(std::string_view bytes) const {
  // send may take only part of the bytes, so the rest is offered again.
  while (!bytes.empty()) {
    const auto sent = send(Descriptor(), bytes.data(), static_cast<int>(bytes.size()), kSendFlags);
    if (sent <= 0) return false;
    bytes.remove_prefix(sent);
  }
  return true;
}

bool TcpConnection::ReadMore(Duration patience) {
  if (closedByPeer_ || !socket_.WaitReadable(patience)) return false;
  char block[65536];
  const auto count = recv(Descriptor(), block, sizeof block, 0);
  // Zero is the peer's orderly end and a negative count an error; both end the stream for good,
  // and later calls return without waiting.
  closedByPeer_ = count <= 0;
  if (!closedByPeer_) unread_.append(block, count);
  return !closedByPeer_;
}

std::string TcpConnection::Take(size_t count) {
  std::string taken = unread_.substr(0, count);
  unread_.erase(0, count);
  return taken;
}

std::string TcpConnection::Receive(size_t count, Duration patience) {
  while (unread_.size() < count && ReadMore(patience)) continue;
  // When fewer bytes came, Take returns them all. ReceiveToEnd relies on this: it asks for npos
  // bytes, a count that is never reached.
  return Take(count);
}

std::string TcpConnection::ReceiveUntil(std::string_view ending, Duration patience) {
  // Searches all of unread_ each time, because the ending may be split between two reads.
  while (unread_.find(ending) == std::string::npos)
    if (!ReadMore(patience)) return Take(unread_.size());
  // With "ab\rcd" unread and "\r" as the ending, this returns "ab\r" and keeps "cd".
  return Take(unread_.find(ending) + ending.size());
}

std::string TcpConnection::ReceiveSome(Duration patience) {
  // Bytes left over from an earlier call are returned without waiting.
  if (unread_.empty()) ReadMore(patience);
  return Take(unread_.size());
}

bool TcpConnection::WaitForClose(Duration patience) {
  ReceiveToEnd(patience);
  return closedByPeer_;
}

// Closes only the sending half: the peer sees the end of the stream, while its answers can still
// be received.
void TcpConnection::FinishSending() const { shutdown(Descriptor(), kShutSending); }

TcpListener::TcpListener(int port) {
  // On POSIX systems, old connections in TIME_WAIT could otherwise keep a fixed port from being
  // bound again.
  if (port != 0) SwitchOn(socket_, SOL_SOCKET, SO_REUSEADDR);
  LoopbackAddress bound{port};
  socklen_t size = sizeof bound;
  // getsockname overwrites `bound`, which is how a request for port 0 becomes the number that the
  // system chose.
  if (!Bind(socket_, port) || listen(socket_.Descriptor(), SOMAXCONN) != 0 ||
      getsockname(socket_.Descriptor(), bound.Generic(), &size) != 0)
    throw std::runtime_error{"cannot listen on port " + std::to_string(port)};
  port_ = ntohs(bound.sin_port);
}

std::optional<TcpConnection> TcpListener::TryAccept(Duration patience) const {
  if (!socket_.WaitReadable(patience)) return std::nullopt;
  return TcpConnection{TcpSocket{static_cast<intptr_t>(accept(socket_.Descriptor(), nullptr, nullptr))}};
}

TcpConnection TcpListener::Accept() const {
  auto connection = TryAccept(kPatience);
  if (!connection) throw std::runtime_error{"nobody connected to port " + std::to_string(port_)};
  return std::move(*connection);
}

// Binding is the test of whether a port is free. The temporary socket closes before the number is
// returned, so the server can bind it; a port in use leads to another draw.
int FreePort() {
  // Below the ports that the system hands out, and at random, so that tests running side by side do not meet.
  std::uniform_int_distribution<int> candidates{10000, 32000};
  std::random_device random;
  for (;;)
    if (const int port = candidates(random); Bind(TcpSocket{}, port)) return port;
}

}  // namespace testing
