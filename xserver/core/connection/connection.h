// A client's connection, and the sets of sockets that decide who is read and who is written.
#pragma once

#include <optional>
#include <vector>

#include "xserver/core/connection/input_buffer.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/transport/address.h"
#include "xserver/core/transport/socket_set.h"

namespace xserver {

class ProxyLink;

struct OsCommRec {
  int fd = kNoSocket;          // for a client behind a proxy, the proxy's socket
  bool direct = true;          // it came in on a socket of its own; true of a proxy itself
  bool ignored = false;        // by IgnoreClient
  ProxyLink* proxy = nullptr;  // carries its input and output
  XID authId = kNoAuthorization;
  Transport countedOn = Transport::None;  // whose connections count it, once it is set up
  std::optional<Time> waitingSince;       // until its authorization is decided

  InputBuffer input;
  std::span<const uint8_t> currentRequest;  // as the client sent it
  std::vector<uint8_t> unswappedRequest;    // holds that for a client of the other byte order
  std::vector<uint8_t> largeRequest;        // arrives from a proxy in pieces
  size_t largeRequestSize = 0;

  std::vector<uint8_t> output;
  size_t outputSent = 0;
  bool signalWhenDrained = false;  // by SignalWhenOutputDrained
  bool disconnected = false;       // its output could not be kept; nothing more is sent before it is closed
};

struct SocketSets {
  SocketSet listeners;
  SocketSet devices;
  SocketSet clients;
  SocketSet ignored;
  SocketSet flooded;  // hold more unsent output than a client may, and are not read until the socket takes it
  SocketSet impervious;
  SocketSet readable;   // by the last select
  SocketSet withInput;  // a whole request is buffered
  SocketSet broken;     // to be closed, whether or not they are attended
  SocketSet outputPending;
  SocketSet writeBlocked;
  int grabbingClient = 0;
  int grabbingSocket = kNoSocket;
  std::array<int, kMaxSockets> clientOfSocket{};  // 0 for none

  // The clients whose requests may be read now.
  SocketSet Attended() const {
    const SocketSet heard = clients - ignored - flooded;
    return grabbingClient == 0 ? heard : heard & (impervious | SocketSet::Of(grabbingSocket));
  }

  // The clients that can be served without a wait.
  SocketSet Ready() const { return (Attended() & (withInput | readable)) | broken; }

  ClientRec* ClientOn(int socket) const {
    return clientOfSocket[socket] == 0 ? nullptr : clientTable.slots[clientOfSocket[socket]];
  }
};

inline SocketSets socketSets;

// Makes a client for an accepted socket; null when the client table is full.
ClientRec* AddClientConnection(int socket);
// Flushes and closes the connection, and frees its record.
void CloseDownConnection(ClientRec& client);
// Closes the client's socket and takes it out of every set.
void CloseDownFileDescriptor(ClientRec& client);
// Gets the client a turn, in which the dispatcher closes it.
void MarkConnectionBroken(ClientRec& client);
// Writes the buffers in order, as far as the socket takes them now, and gives the count. -1 when it took nothing: the
// error then says how the connection ended, or MessageTooLong, or else it is WouldBlock.
int WriteVectorToSocket(int socket, std::span<const std::span<const uint8_t>> buffers);
// A blocked socket is flushed again when it becomes writable.
void SetWriteBlocked(int socket, bool blocked);
// Closes the clients whose sockets have become invalid.
void CheckConnections();

}  // namespace xserver
