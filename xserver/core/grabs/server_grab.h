// The server grab, during which only one client is read from.
#pragma once

#include "xserver/core/dispatch/client.h"

namespace xserver {

// The client that holds the grab, or null.
ClientRec* ServerGrabHolder();
void GrabServerForClient(ClientRec& client);
// Ends the grab, and lets one of the clients that wait for it try again.
void UngrabServer(ClientRec& client);
// For a closing client: ends its grab and its waiting.
void ReleaseServerGrab(ClientRec& client);

void InitServerGrab();

}  // namespace xserver
