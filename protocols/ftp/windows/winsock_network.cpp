#include "protocols/ftp/windows/winsock_network.h"

#include <ws2tcpip.h>

#include <bit>
#include <optional>

#include "base/win/module.h"
#include "base/win/window.h"

namespace ftp {
namespace {

constexpr DWORD kSliceMs = 20;

enum class Readiness { Readable, Writable };

Status SocketFailure(const std::string& what, int error = WSAGetLastError()) {
  std::string reason;
  switch (error) {
    case WSAECONNREFUSED:
      reason = "The connection was refused.";
      break;
    case WSAECONNABORTED:
    case WSAECONNRESET:
      reason = "The other end closed the connection.";
      break;
    case WSAETIMEDOUT:
      reason = "The other end does not answer.";
      break;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      reason = "The host cannot be reached.";
      break;
    default:
      reason = win::SystemErrorText(error);
  }
  return {Error::Network, what + ' ' + reason};
}

sockaddr_in ToSocketAddress(Endpoint endpoint) {
  return {
      .sin_family = AF_INET, .sin_port = htons(endpoint.port), .sin_addr = std::bit_cast<in_addr>(endpoint.address)};
}

Endpoint ToEndpoint(const sockaddr_in& address) {
  return {std::bit_cast<Address>(address.sin_addr), ntohs(address.sin_port)};
}

Endpoint LocalEndOf(const win::Socket& socket) {
  sockaddr_in address{};
  int size = sizeof address;
  getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
  return ToEndpoint(address);
}

// Also ends when the socket has failed; the next call on it then says why.
Status WaitFor(WinsockNetwork& network, const win::Socket& socket, Readiness readiness, Patience patience) {
  return network.WaitUntil(patience, [&] {
    fd_set wanted{1, {socket.Get()}};
    fd_set failed = wanted;
    timeval slice{0, kSliceMs * 1000};
    if (readiness == Readiness::Readable) return select(0, &wanted, nullptr, nullptr, &slice) != 0;
    return select(0, nullptr, &wanted, &failed, &slice) != 0;
  });
}

class SocketConnection final : public Connection {
 public:
  SocketConnection(WinsockNetwork& network, win::Socket socket, Endpoint peer)
      : network_(network), socket_(std::move(socket)), peer_(peer) {}

  Result<std::size_t> Read(std::span<char> buffer, Patience patience) override {
    // The answer to what was just written has hardly arrived yet: asking for it would waste a call.
    for (bool wait = std::exchange(wrote_, false);; wait = true) {
      if (Status status = Proceed(wait, Readiness::Readable, patience); !status) return status;
      const int count = recv(socket_.Get(), buffer.data(), static_cast<int>(buffer.size()), 0);
      if (count != SOCKET_ERROR) return static_cast<std::size_t>(count);
      if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketFailure("Receiving failed.");
    }
  }

  // A stop is noticed only in a wait, so that a command is never left half sent.
  Status Write(std::string_view bytes, Patience patience) override {
    wrote_ = true;
    network_.Breathe();
    for (bool wait = false; !bytes.empty(); wait = true) {
      if (wait) {
        if (Status status = WaitFor(network_, socket_, Readiness::Writable, patience); !status) return status;
      }
      const int count = send(socket_.Get(), bytes.data(), static_cast<int>(bytes.size()), 0);
      if (count != SOCKET_ERROR) {
        bytes.remove_prefix(count);
      } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
        return SocketFailure("Sending failed.");
      }
    }
    return {};
  }

  void Abandon() override {
    const linger atOnce{.l_onoff = 1, .l_linger = 0};
    setsockopt(socket_.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&atOnce), sizeof atOnce);
  }

  Endpoint Local() const override {
    if (!local_) local_ = LocalEndOf(socket_);
    return *local_;
  }
  Endpoint Peer() const override { return peer_; }

 private:
  Status Proceed(bool wait, Readiness readiness, Patience patience) {
    if (wait) return WaitFor(network_, socket_, readiness, patience);
    return network_.Breathe() || !patience.stoppable ? Status{} : StoppedByUser();
  }

  WinsockNetwork& network_;
  win::Socket socket_;
  Endpoint peer_;
  mutable std::optional<Endpoint> local_;
  bool wrote_ = false;
};

class SocketListener final : public Listener {
 public:
  SocketListener(WinsockNetwork& network, win::Socket socket) : network_(network), socket_(std::move(socket)) {}

  Result<std::unique_ptr<Connection>> Accept(Patience patience) override {
    while (true) {
      sockaddr_in peer{};
      int size = sizeof peer;
      // The new socket inherits the listener's non-blocking mode.
      if (win::Socket accepted{accept(socket_.Get(), reinterpret_cast<sockaddr*>(&peer), &size)})
        return {std::make_unique<SocketConnection>(network_, std::move(accepted), ToEndpoint(peer))};
      if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketFailure("The data connection failed.");
      if (Status status = WaitFor(network_, socket_, Readiness::Readable, patience); !status) return status;
    }
  }

  Endpoint Local() const override { return LocalEndOf(socket_); }

 private:
  WinsockNetwork& network_;
  win::Socket socket_;
};

std::optional<Address> LookUp(const std::string& host, int flags) {
  const addrinfo hints{.ai_flags = flags, .ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  const Address address = ToEndpoint(*reinterpret_cast<const sockaddr_in*>(found->ai_addr)).address;
  freeaddrinfo(found);
  return address;
}

// A look-up cannot be interrupted, so it runs on a thread that may outlive whoever asked.
struct NameQuery {
  std::string host;
  std::optional<Address> answer;
  HMODULE module = nullptr;  // keeps this code loaded for the thread
};

DWORD WINAPI AnswerQuery(void* parameter) {
  HMODULE module = nullptr;
  {
    const std::unique_ptr<std::shared_ptr<NameQuery>> share{static_cast<std::shared_ptr<NameQuery>*>(parameter)};
    const win::Winsock winsock;
    NameQuery& query = **share;
    query.answer = LookUp(query.host, 0);
    module = query.module;
  }
  FreeLibraryAndExitThread(module, 0);
}

win::Handle StartQuery(const std::shared_ptr<NameQuery>& query) {
  win::Library module;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(win::ThisModule()),
                     module.Put());
  query->module = module;
  auto share = std::make_unique<std::shared_ptr<NameQuery>>(query);
  win::Handle thread{CreateThread(nullptr, 0, AnswerQuery, share.get(), 0, nullptr)};
  if (thread) {
    share.release();
    module.Release();
  }
  return thread;
}

}  // namespace

WinsockNetwork::WinsockNetwork(std::function<bool()> idle) : idle_(idle ? std::move(idle) : win::PumpMessages) {}

bool WinsockNetwork::Breathe() {
  if (GetTickCount() - lastIdle_ >= kSliceMs) {
    if (!idle_()) stopped_ = true;
    lastIdle_ = GetTickCount();
  }
  return !stopped_;
}

Status WinsockNetwork::WaitUntil(Patience patience, const std::function<bool()>& ready) {
  const auto start = std::chrono::steady_clock::now();
  while (Breathe() || !patience.stoppable) {
    if (ready()) return {};
    if (patience.limit.count() != 0 && std::chrono::steady_clock::now() - start >= patience.limit)
      return {Error::TimedOut, "The server did not answer in time."};
  }
  return StoppedByUser();
}

Result<Address> WinsockNetwork::Resolve(const std::string& host, Patience patience) {
  if (const auto numeric = LookUp(host, AI_NUMERICHOST)) return *numeric;
  const auto query = std::make_shared<NameQuery>(NameQuery{host});
  if (const win::Handle thread = StartQuery(query)) {
    const Status waited = WaitUntil(patience, [&] { return WaitForSingleObject(thread, kSliceMs) != WAIT_TIMEOUT; });
    if (!waited) return waited;
  }
  if (!query->answer) return Status{Error::Network, "The host " + host + " was not found."};
  return *query->answer;
}

Result<std::unique_ptr<Connection>> WinsockNetwork::Connect(Endpoint peer, Patience patience) {
  const auto failure = [&](int error) {
    return SocketFailure("Cannot connect to " + ToText(peer.address) + ", port " + std::to_string(peer.port) + '.',
                         error);
  };
  win::Socket socket{::socket(AF_INET, SOCK_STREAM, 0)};
  if (!socket || !socket.SetNonBlocking()) return failure(WSAGetLastError());
  // A command goes out in one piece, and must not wait for the acknowledgement of the one before.
  const BOOL noDelay = TRUE;
  setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  const sockaddr_in address = ToSocketAddress(peer);
  if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (WSAGetLastError() != WSAEWOULDBLOCK) return failure(WSAGetLastError());
    if (Status status = WaitFor(*this, socket, Readiness::Writable, patience); !status) return status;
    int error = 0;
    int size = sizeof error;
    getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    if (error != 0) return failure(error);
  }
  return {std::make_unique<SocketConnection>(*this, std::move(socket), peer)};
}

Result<std::unique_ptr<Listener>> WinsockNetwork::Listen(Address local) {
  win::Socket socket{::socket(AF_INET, SOCK_STREAM, 0)};
  const sockaddr_in address = ToSocketAddress({local, 0});
  if (!socket || !socket.SetNonBlocking() ||
      bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket.Get(), SOMAXCONN) != 0)
    return SocketFailure("Cannot listen for the data connection.");
  return {std::make_unique<SocketListener>(*this, std::move(socket))};
}

}  // namespace ftp
