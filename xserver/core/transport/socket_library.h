// A library of sockets, as the transport layer needs it.
#pragma once

#include <vector>

#include "xserver/core/transport/transport.h"

namespace xserver {

class SocketLibrary {
 public:
  using Handle = uintptr_t;

  struct HandleSets {
    std::vector<Handle> read;
    std::vector<Handle> write;
    std::vector<Handle> except;
  };

  virtual ~SocketLibrary() = default;

  // Of the calling thread's last failed call.
  virtual SocketError LastError() const = 0;
  // What a connection that finds the socket table full is reported as.
  virtual SocketError ErrorWhenTableIsFull() const { return SocketError::TooManySockets; }

  virtual std::optional<Handle> Socket(SocketKind kind, Transport transport) = 0;
  virtual std::optional<Handle> Accept(Handle socket, SocketAddress& peer) = 0;
  virtual bool Close(Handle socket) = 0;
  virtual bool Bind(Handle socket, const SocketAddress& address) = 0;
  virtual bool Listen(Handle socket, int backlog) = 0;
  virtual bool Shutdown(Handle socket, ShutdownHow how) = 0;
  virtual bool Connect(Handle socket, const SocketAddress& address) = 0;
  virtual bool SetNonBlocking(Handle socket) = 0;
  virtual bool SetOption(Handle socket, SocketOption option, int value) = 0;
  virtual std::optional<SocketAddress> PeerName(Handle socket) = 0;
  virtual std::optional<SocketAddress> SocketName(Handle socket) = 0;

  virtual int Read(Handle socket, std::span<uint8_t> buffer) = 0;
  virtual int Write(Handle socket, std::span<const uint8_t> data) = 0;
  virtual int ReceiveFrom(Handle socket, std::span<uint8_t> buffer, SocketAddress& sender) = 0;
  virtual int SendTo(Handle socket, std::span<const uint8_t> data, const SocketAddress& receiver) = 0;

  // Leaves the ready handles in the sets. False on failure.
  virtual bool Select(HandleSets& sets, std::optional<uint32_t> timeoutMillis, bool interruptible) = 0;
  // Ends an interruptible Select, or the next one, if the library can.
  virtual void InterruptSelect() {}
  virtual bool CanInterruptSelect() const { return false; }
  // Whether the transport's sockets cannot share a Select with the library's others.
  virtual bool SelectsApart(Transport) const { return false; }

  virtual std::optional<HostEntry> HostByName(const std::string& name, Transport transport) = 0;
  virtual std::optional<HostEntry> HostByAddress(uint32_t address, Transport transport) = 0;
  virtual std::optional<std::string> HostName(Transport transport) = 0;
};

// Brings a transport up on the library. Null closes its sockets and takes it down.
void SetTransportLibrary(Transport transport, SocketLibrary* library);

}  // namespace xserver
