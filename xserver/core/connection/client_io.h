// Writing to clients, and choosing which clients are read.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/support/hook.h"

namespace xserver {

// Queues the bytes as they are, padded to a whole unit, and gives their count. Replies and events go through reply.h.
// -1 when the connection has failed; the client is then marked for closing.
int WriteToClient(ClientRec& client, std::span<const uint8_t> data);
// Sends what is queued for the client, as far as its socket takes it: 0, or -1 when the connection has failed.
int FlushClient(ClientRec& client);
// Whether the client's socket has stopped taking its output. Who writes a long series of replies waits then, so that
// a client that reads slowly does not make the server hold the whole series.
bool ClientOutputBlocked(const ClientRec& client);
// Signals the sleeping client (ClientSignal) once everything queued for it has been sent.
void SignalWhenOutputDrained(ClientRec& client);
void FlushAllOutput();
bool NewOutputPending();
// Event delivery marks output that is not to wait for the end of the turn, such as that of device events; the
// dispatcher flushes it between requests.
void SetCriticalOutputPending();
void FlushIfCriticalOutputPending();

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
// True unless a grab shuts out some client: no grab is held, or nobody but the grabbing client is connected and no
// client is impervious.
bool AnyClientsGrabImpervious();

// The index of the client's socket in the socket table, or kNoSocket.
int ClientConnectionNumber(const ClientRec& client);
// The dotted address of a TCP/IP or loopback peer.
std::optional<std::string> ClientPeerAddress(const ClientRec& client);
// The client that connected last; of those that came at the same time, the one in the highest slot. Null when no
// client is connected.
ClientRec* NewestClient();
// This host's own Internet address as dotted text, as the front end found it; empty until then.
std::string GetServerHostAddress();

// For a client behind a proxy: it has requests to read although the proxy's socket shows none.
void MarkClientInputPending(ClientRec& client);
// The proxy has closed the client's side: its socket is noted among the closed ones, and whoever follows the states
// of clients learns that it is Retained.
void MarkConnectionClosed(ClientRec& client);
// The sockets so noted, at most 64.
std::span<const int> ClosedConnections();

}  // namespace xserver
