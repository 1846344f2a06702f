// SYNC 3.0: counters, clients that wait for them, alarms, and the priorities of clients.
#pragma once

namespace xserver {

void SyncExtensionInit();

}  // namespace xserver
