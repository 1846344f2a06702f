/*
 * Opens and closes client connections and keeps the shared `socketSets` in step with them. A
 * connection gets its record, its socket-to-client entry and its place among the clients in
 * AddClientConnection, and CloseDownConnection undoes all of that. Between those two, the other
 * functions mostly flip membership in a set, and `Attended` and `Ready` work out from the sets who
 * is served. Clients behind a proxy share its socket, so per-client changes go to the ProxyLink
 * instead of the sets. Changes that may let a client be served end with InterruptWait, so that a
 * wait begun on the old sets does not go on.
 */
#include "xserver/core/connection/connection.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

constexpr int kLogLevelOfClosedConnections = 2;

struct ClosedList {
  std::array<int, kMaxSockets> sockets{};
  size_t count = 0;
};

ClosedList closedConnections;

void SetImpervious(ClientRec& client, bool impervious) {
  socketSets.impervious.Set(ClientConnectionNumber(client), impervious);
  TellServerGrab(client, impervious ? ServerGrabChange::ClientImpervious : ServerGrabChange::ClientPervious);
  InterruptWait();
}

}  // namespace

// A null result leaves the socket open and in no set; the caller still owns it and has to close
// it.
ClientRec* AddClientConnection(int socket) {
  const Time now = GetTimeInMillis();
  ClientRec* client = NextAvailableClient(std::make_unique<OsCommRec>(OsCommRec{.fd = socket, .waitingSince = now}));
  if (!client) return nullptr;
  client->connectTime = now;
  socketSets.clientOfSocket[socket] = client->index;
  socketSets.clients.Add(socket);
  return client;
}

void CloseDownConnection(ClientRec& client) {
  OsCommRec& connection = *client.osPrivate;
  // Output goes first, while the socket is open. XDMCP is told next, because
  // CloseDownFileDescriptor overwrites `fd`.
  FlushClient(client);
  if (connection.direct) XdmcpCloseDisplay(connection.fd);
  if (connection.proxy)
    connection.proxy->CloseClient(client);
  else
    CloseDownFileDescriptor(client);
  client.requestBuffer = nullptr;
  client.requestLength = 0;
  client.osPrivate.reset();
  if (frontendState.logLevel >= kLogLevelOfClosedConnections)
    LogInformationMessage(Message::ClientDisconnected, client.index);
}

void CloseDownFileDescriptor(ClientRec& client) {
  // Taking the number out of the record makes a second call return at once, rather than close a
  // socket that may by then belong to someone else.
  const int socket = std::exchange(client.osPrivate->fd, kNoSocket);
  if (socket == kNoSocket) return;
  TransClose(socket);
  SocketSets& sets = socketSets;
  // Socket numbers are reused. An entry left in the table or in a set would pass to the next
  // connection that gets this number.
  sets.clientOfSocket[socket] = 0;
  for (SocketSet* set : {&sets.clients, &sets.ignored, &sets.flooded, &sets.impervious, &sets.readable, &sets.withInput,
                         &sets.broken, &sets.outputPending, &sets.writeBlocked})
    set->Remove(socket);
  InterruptWait();
}

void MarkConnectionBroken(ClientRec& client) {
  const int socket = ClientConnectionNumber(client);
  // A proxied client is left out, since marking the shared socket would condemn the proxy's
  // connection.
  if (socket == kNoSocket || !client.osPrivate->direct) return;
  socketSets.clientOfSocket[socket] = client.index;
  // `Ready` adds the broken sockets after grabs and ignoring are applied, so even a client that is
  // shut out gets its closing turn.
  socketSets.broken.Add(socket);
  InterruptWait();
}

// Closing a client may destroy its windows, which the main thread owns, so on the select thread it is left to that
// thread.
void CheckConnections() {
  for (const int socket : socketSets.clients) {
    // Each socket is tested by itself without waiting, because a select over many fails as a whole
    // and does not tell which one is invalid.
    SelectSets alone{.read = SocketSet::Of(socket)};
    ClientRec* client = socketSets.ClientOn(socket);
    if (!client || TransSelect(alone, 0) >= 0) continue;
    if (!OnSelectThread()) {
      CloseDownClient(*client);
      continue;
    }
    QueueMainThreadWork([client, socket] {
      // By the time this runs the client may be gone and its socket number taken, so the pair is
      // compared again.
      if (socketSets.ClientOn(socket) == client) CloseDownClient(*client);
    });
  }
}

void IgnoreClient(ClientRec& client) {
  if (!client.osPrivate) return;
  client.osPrivate->ignored = true;
  if (client.osPrivate->proxy) return;  // the proxy's socket carries other clients too
  socketSets.ignored.Add(client.osPrivate->fd);
  dispatchState.isItTimeToYield = true;
}

void AttendClient(ClientRec& client) {
  if (!client.osPrivate) return;
  client.osPrivate->ignored = false;
  if (client.osPrivate->proxy)
    client.osPrivate->proxy->ClientAttended(client);
  else
    socketSets.ignored.Remove(client.osPrivate->fd);
  InterruptWait();
}

void OnlyListenToOneClient(ClientRec& client) {
  // A grab already held stays with its holder; this call then changes nothing.
  if (socketSets.grabbingClient != 0) return;
  socketSets.grabbingClient = client.index;
  socketSets.grabbingSocket = ClientConnectionNumber(client);
}

void ListenToAllClients() {
  // `grabbingSocket` keeps its old value. Readers test `grabbingClient` first, so it counts for
  // nothing until the next grab.
  socketSets.grabbingClient = 0;
  InterruptWait();
}

int GrabInProgress() { return socketSets.grabbingClient; }

void MakeClientGrabImpervious(ClientRec& client) { SetImpervious(client, true); }

void MakeClientGrabPervious(ClientRec& client) { SetImpervious(client, false); }

bool AnyClientsGrabImpervious() {
  if (socketSets.grabbingClient == 0) return true;
  const SocketSet others = socketSets.clients - SocketSet::Of(socketSets.grabbingSocket);
  // With clients on sockets 5 and 7 and the grab on 5, socket 7 remains and the answer is false.
  // With 5 alone and nobody impervious it is true.
  return (others | socketSets.impervious).Empty();
}

// Clients behind one proxy all give the same number here, so it does not identify a client.
int ClientConnectionNumber(const ClientRec& client) { return client.osPrivate ? client.osPrivate->fd : kNoSocket; }

std::optional<std::string> ClientPeerAddress(const ClientRec& client) {
  const int socket = ClientConnectionNumber(client);
  const Transport transport = TransportOfSocket(socket);
  if (transport != Transport::Tcp && transport != Transport::Loopback) return std::nullopt;
  const std::optional<SocketAddress> peer = TransGetPeerName(socket);
  if (!peer) return std::nullopt;
  return DottedAddress(peer->InternetAddress());
}

ClientRec* NewestClient() {
  ClientRec* newest = nullptr;
  ForEachClient([&](ClientRec& client) {
    // With connect times 100, 250 and 250 the third client wins: `>=` lets the later one visited
    // take a tie.
    if (!newest || client.connectTime >= newest->connectTime) newest = &client;
  });
  return newest;
}

std::string GetServerHostAddress() { return ActiveSetting(StringSetting::HostTcpAddress); }

void MarkClientInputPending(ClientRec& client) {
  const int socket = ClientConnectionNumber(client);
  if (socket == kNoSocket || !socketSets.clients.Has(socket)) return;
  // Kept until a read finds nothing more, so that no wait in between can lose it.
  socketSets.withInput.Add(socket);
  InterruptWait();
}

void MarkConnectionClosed(ClientRec& client) {
  ClosedList& closed = closedConnections;
  // When the list is full the socket is not noted, but the client still becomes Retained.
  if (closed.count < closed.sockets.size()) closed.sockets[closed.count++] = ClientConnectionNumber(client);
  client.clientState = ClientState::Retained;
  TellClientState(client);
}

// The view's length is fixed when it is taken; sockets noted later need a new call.
std::span<const int> ClosedConnections() { return std::span(closedConnections.sockets).first(closedConnections.count); }

}  // namespace xserver
