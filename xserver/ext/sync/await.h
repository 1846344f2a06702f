// Await: a client that is not read until one of its conditions on counters holds.
#pragma once

#include <span>

#include "xserver/ext/sync/counter.h"

namespace xserver::sync {

bool CreateAwaitResourceType();

Status ProcSyncAwait(ClientRec& client, const AwaitReq& request, std::span<WaitCondition> conditions);

}  // namespace xserver::sync
