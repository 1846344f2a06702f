// The transport layer: one table of sockets over several socket libraries. A failed operation gives
// -1, false or nothing, and leaves the reason in TransLastError.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xserver/core/report/message.h"
#include "xserver/core/transport/address.h"
#include "xserver/core/transport/socket_errors.h"
#include "xserver/core/transport/socket_set.h"

namespace xserver {

enum class SocketKind : uint8_t { Stream = 1, Datagram = 2 };
// DontLinger always passes 0, which lets a close wait for the data still to be sent.
enum class SocketOption : uint8_t { ReuseAddress, Broadcast, ReceiveBuffer, NoDelay, DontLinger };
enum class ShutdownHow : uint8_t { Receive, Send, Both };

struct HostEntry {
  std::string name;
  std::vector<uint32_t> addresses;  // at least one
  std::vector<std::string> aliases;
};

struct TransportCounters {
  int openSockets = 0;
  int openConnections = 0;
  int accepted = 0;  // attempts, whether or not they gave a connection
};

struct TransportStatus {
  unsigned enabled = 0;          // the transports that are up
  unsigned disabled = 0;         // the ones that settings switched off
  uint32_t internetAddress = 0;  // of this host; 0 until known
  uint16_t decnetAddress = 0;
  std::string decnetNodeName;
  std::string socketsDescription;  // what Windows Sockets says of itself
  int maxSockets = 0;
  std::array<Message, kTransportTypes> libraryName{};  // by Transport
  unsigned libraryKinds = 0;                           // bits by LibraryKind of the libraries that serve a transport
  std::array<TransportCounters, kTransportTypes> counters{};

  bool Enabled(Transport transport) const { return (enabled & TransportBit(transport)) != 0; }
  TransportCounters& Counters(Transport transport) { return counters[static_cast<int>(transport)]; }
};

inline TransportStatus transportStatus;

SocketError TransLastError();
void SetTransLastError(SocketError error);

// The index of a new socket, or kNoSocket.
int TransSocket(SocketKind kind, Transport transport);
int TransAccept(int socket);
void TransClose(int socket);
bool TransBind(int socket, const SocketAddress& address);
bool TransListen(int socket, int backlog);
// Both directions: the socket is no longer shut down when it is closed.
bool TransShutdown(int socket, ShutdownHow how);
bool TransConnect(int socket, const SocketAddress& address);
bool TransSetNonBlocking(int socket);
bool TransSetOption(int socket, SocketOption option, int value);
std::optional<SocketAddress> TransGetPeerName(int socket);
std::optional<SocketAddress> TransGetSockName(int socket);
Transport TransportOfSocket(int socket);

// Each gives the number of bytes. A read of 0 bytes is the end of the stream.
int TransRead(int socket, std::span<uint8_t> buffer);
int TransWrite(int socket, std::span<const uint8_t> data);
int TransReceiveFrom(int socket, std::span<uint8_t> buffer, SocketAddress& sender);
int TransSendTo(int socket, std::span<const uint8_t> data, const SocketAddress& receiver);

struct SelectSets {
  SocketSet read;
  SocketSet write;
  SocketSet except;

  int Count() const { return read.Count() + write.Count() + except.Count(); }
};

// Leaves the ready sockets in the sets and gives their number. Without a time-out it waits for ever.
int TransSelect(SelectSets& sets, std::optional<uint32_t> timeoutMillis);
// The same for the select thread, whose wait TransInterruptSelect can end. It reports no failure.
int TransSelectInterruptible(SelectSets& sets, uint32_t timeoutMillis);
void TransInterruptSelect();

// Takes the transport's library out of the transport table, or every library with Transport::None.
void ResetTransportTable(Transport transport = Transport::None);

// The name may be a numeric address.
std::optional<HostEntry> TransGetHostByName(const std::string& name, Transport transport);
std::optional<HostEntry> TransGetHostByAddr(uint32_t address, Transport transport);
std::optional<std::string> TransGetHostName(Transport transport);

// Count a client connection on a transport. A client is counted off the transport that it was counted on: a proxy's
// socket closes before the clients that it carries.
void IncrementTransportUse(Transport transport);
void DecrementTransportUse(Transport transport);

// The folder for cached fonts: the configured one, or one named after this host's address.
std::string GetFontCacheDirectory();

}  // namespace xserver
