// Lets a client's requests wait for a time, while other clients are served.
#pragma once

#include "xserver/core/dispatch/client.h"

namespace xserver {

// Reads no request of the client for that many milliseconds. The wait ends with the client.
void ClientSleepFor(ClientRec& client, uint32_t delay);

}  // namespace xserver
