// Cutting a client's input into requests, and deciding whose requests are read next.
#pragma once

#include <span>
#include <vector>

#include "xserver/core/dispatch/client.h"

namespace xserver {

// The longest request that is run, in units. One more unit is still read, and answered with BadLength.
inline constexpr int kMaxBigRequestLength = 1048575;

// The usual ClientRec::readRequest.
int ReadRequestFromClient(ClientRec& client);

// Put whole units before, or any bytes behind, the client's unread input, in the client's byte order. The insertion
// fails only when memory runs out.
bool InsertFakeRequest(ClientRec& client, std::span<const uint8_t> bytes);
void AppendFakeRequest(ClientRec& client, std::span<const uint8_t> bytes);
bool HasWholeRequest(const ClientRec& client);

// For the dispatcher: notes the request as it was sent, and puts that back in front of the input. A handler that
// turns the request back into the client's byte order itself notes it again before putting it back.
void RememberCurrentRequest(ClientRec& client);
void UnreadCurrentRequest(ClientRec& client);

// The indexes of the ready clients of the highest priority, in the order of their sockets.
std::vector<int> ChooseReadyClients();
// An earlier turn of the pass may have closed the client, had it ignored, or grabbed the server.
bool IsStillReady(const ClientRec& client);

}  // namespace xserver
