// Writing to clients, and choosing which clients are read.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/support/hook.h"

namespace xserver {

// Queues the bytes as they are, padded to a whole unit. Replies and events go through reply.h.
// False when the connection has failed; the client is then marked for closing.
bool WriteToClient(ClientRec& client, std::span<const uint8_t> data);
// Sends what is queued for the client.
void FlushClient(ClientRec& client);
// Whether the client's socket has stopped taking its output. Who writes a long series of replies waits then, so that
// a client that reads slowly does not make the server hold the whole series.
bool ClientOutputBlocked(const ClientRec& client);
// Signals the sleeping client (ClientSignal) once everything queued for it has been sent.
void SignalWhenOutputDrained(ClientRec& client);
void FlushAllOutput();
bool NewOutputPending();

// Whether the keyboard focus is in one of the client's windows; the input code supplies it.
inline Hook<bool(const ClientRec&)> ClientOwnsFocusWindow;

// Stop and resume reading a client's requests, during a server grab too. Buffered input is kept.
void IgnoreClient(ClientRec& client);
void AttendClient(ClientRec& client);

// The reading side of a server grab.
void OnlyListenToOneClient(ClientRec& client);
void ListenToAllClients();
// The index of the client that holds the grab, or 0.
int GrabInProgress();
// An impervious client is served while another one holds a grab.
void MakeClientGrabImpervious(ClientRec& client);
void MakeClientGrabPervious(ClientRec& client);

// Sockets that end the wait without being clients, for a wakeup handler to read.
void AddEnabledDevice(int socket);
void RemoveEnabledDevice(int socket);

// The index of the client's socket in the socket table, or kNoSocket.
int ClientConnectionNumber(const ClientRec& client);
// The dotted address of a TCP/IP or loopback peer.
std::optional<std::string> ClientPeerAddress(const ClientRec& client);
// The client that connected last, or null.
ClientRec* NewestClient();

}  // namespace xserver
