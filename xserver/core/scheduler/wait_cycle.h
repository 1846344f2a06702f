// One cycle of the server: plan a wait for the sockets, and act on what it found. Which thread does which is the
// business of the caller.
#pragma once

#include <optional>

#include "xserver/core/support/hook.h"
#include "xserver/core/transport/transport.h"

namespace xserver {

struct SocketWait {
  SelectSets sets;
  uint32_t timeoutMillis = 0;
  bool grabMayBreak = false;
  // Filled in by the wait.
  int result = 0;
  bool interrupted = false;
  SocketError error = SocketError::None;
};

// Runs the block handlers and flushes output. Nothing when a client can be served without a wait.
std::optional<SocketWait> PlanWait();
// Runs the wakeup handlers, marks the clients that can be read or written, and accepts new ones.
void FinishWait(SocketWait& wait);
// Serves the ready clients for a short while, then runs the timers and the work queue.
void ServeClientsAndWork();

// Ends a server grab under which blocked output has drained, or a second has passed, with no request to read.
inline Hook<void()> BreakServerGrab;

}  // namespace xserver
