// The sockets on which the server listens, and the accepting of clients.
#pragma once

#include "xserver/core/transport/address.h"
#include "xserver/core/transport/socket_set.h"

namespace xserver {

struct ListenerStatus {
  int activeDisplayNumber = 0;  // under Terminal Server it is searched for, and may differ from the setting
  uint32_t boundAddress = kAnyAddress;
};

inline ListenerStatus listenerStatus;

bool IsTerminalServerSession();

// Fatal when no transport can listen. The sockets stay open across resets.
void CreateWellKnownSockets();
// Before the first generation: listens, and marks the start on the server's clock.
void OsInit();
// Accepts on each of the ready listeners, after closing the clients that have taken too long to set up.
void EstablishNewConnections(SocketSet ready);
// Drops the connection attempts that are waiting.
void RefuseWaitingConnections();

}  // namespace xserver
