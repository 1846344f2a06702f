// A socket library without a network: the test is at the other end of every socket.
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "xserver/core/transport/socket_library.h"

namespace testing {

struct Datagram {
  xserver::SocketAddress peer;
  std::string bytes;
};

struct FakeSocket {
  xserver::SocketAddress peer;
  std::string toServer;
  std::string fromServer;
  size_t capacity = SIZE_MAX;  // of fromServer; a write beyond it would block
  xserver::SocketError writeError = xserver::SocketError::None;
  bool closedByPeer = false;
  bool closedByServer = false;
  bool shutDownByServer = false;
  bool invalid = false;  // a select that names it fails, as for a handle that is no longer a socket
};

class FakeNetwork final : public xserver::SocketLibrary {
 public:
  static constexpr char kOwnName[] = "pc";
  static constexpr uint32_t kOwnAddress = 0xC0A80105;  // 192.168.1.5

  std::shared_ptr<FakeSocket> ConnectFrom(uint32_t address);

  std::map<std::string, uint32_t> hosts{{kOwnName, kOwnAddress}};
  std::deque<Datagram> datagramsToServer;
  std::deque<Datagram> datagramsFromServer;
  bool datagramsBlocked = false;  // a datagram to be sent would block

 private:
  using Address = xserver::SocketAddress;
  using Transport = xserver::Transport;

  // Every listener shares one handle, and so does every datagram socket.
  static constexpr Handle kListener = 1;
  static constexpr Handle kDatagramSocket = 2;

  xserver::SocketError LastError() const override { return error_; }
  std::optional<Handle> Socket(xserver::SocketKind kind, Transport) override;
  std::optional<Handle> Accept(Handle, Address& peer) override;
  bool Close(Handle socket) override;
  bool Bind(Handle, const Address&) override { return true; }
  bool Listen(Handle, int) override { return true; }
  bool Shutdown(Handle socket, xserver::ShutdownHow) override;
  bool Connect(Handle, const Address&) override { return false; }
  bool SetNonBlocking(Handle) override { return true; }
  bool SetOption(Handle, xserver::SocketOption, int) override { return true; }
  std::optional<Address> PeerName(Handle socket) override { return streams_.at(socket)->peer; }
  std::optional<Address> SocketName(Handle socket) override {
    return socket == kListener ? std::optional{Address::Internet(0, 0)} : std::nullopt;
  }
  int Read(Handle socket, std::span<uint8_t> buffer) override;
  int Write(Handle socket, std::span<const uint8_t> data) override;
  int ReceiveFrom(Handle, std::span<uint8_t> buffer, Address& sender) override;
  int SendTo(Handle, std::span<const uint8_t> data, const Address& receiver) override;
  bool Select(HandleSets& sets, std::optional<uint32_t>, bool) override;
  std::optional<xserver::HostEntry> HostByName(const std::string& name, Transport) override;
  std::optional<xserver::HostEntry> HostByAddress(uint32_t, Transport) override { return std::nullopt; }
  std::optional<std::string> HostName(Transport) override { return kOwnName; }

  int Fail(xserver::SocketError error);
  bool IsReadable(Handle socket) const;

  std::deque<std::shared_ptr<FakeSocket>> waiting_;
  std::map<Handle, std::shared_ptr<FakeSocket>> streams_;
  Handle lastHandle_ = kDatagramSocket;
  xserver::SocketError error_ = xserver::SocketError::None;
};

}  // namespace testing
