// Procedures that run around the wait for the sockets. Block handlers run before it, on the select
// thread; wakeup handlers after it, on the main thread. Both hold the baton.
#pragma once

#include <functional>

#include "xserver/core/support/hook.h"
#include "xserver/core/transport/socket_set.h"

namespace xserver {

// What the next wait is for.
struct WaitRequest {
  SocketSet read;
  uint32_t timeoutMillis = 1000;  // what the handlers ask; the select waits its own time all the same

  void AdjustWaitForDelay(uint32_t millis) {
    if (millis < timeoutMillis) timeoutMillis = millis;
  }
};

using BlockProc = std::function<void(WaitRequest&)>;
// `result` is the number of ready sockets, 0 after a time-out, or negative.
using WakeupProc = std::function<void(int result, SocketSet& readable)>;

enum class WaitHandlerId : unsigned { None };

// Either procedure may be null. A handler may remove any handler, itself included. None when there is no memory for
// them.
WaitHandlerId RegisterBlockAndWakeupHandlers(BlockProc block, WakeupProc wakeup);
void RemoveBlockAndWakeupHandlers(WaitHandlerId id);
// Removes them all.
void InitBlockAndWakeupHandlers();

// The screen's block handler, then the registered ones in the order of registration.
void BlockHandler(WaitRequest& wait);
// The registered ones in the reverse order, then the screen's wakeup handler.
void WakeupHandler(int result, SocketSet& readable);

// Ends a wait that is in progress, because what it waits for has changed.
inline Hook<void()> InterruptWait;

}  // namespace xserver
