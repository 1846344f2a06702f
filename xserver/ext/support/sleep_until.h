// Lets a client's requests wait until a server time, while other clients are served. The sleepers form one queue by
// the time at which they wake; those of equal times wake in the order in which they went to sleep.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver {

// Runs when the sleep ends, also when it ends because the client goes.
using SleepNotify = void (*)(ClientRec& client, void* closure);

// Reads no request of the client until the server time reaches `revive`; without a notify procedure the client is
// then attended again. False, and the client as it was, when the sleep cannot be recorded.
bool ClientSleepUntil(ClientRec& client, TimeStamp revive, SleepNotify notify = nullptr, void* closure = nullptr);

// The time stamp that lies `delay` milliseconds after `from`.
TimeStamp TimeStampAfter(TimeStamp from, uint32_t delay);

}  // namespace xserver
