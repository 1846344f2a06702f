// The steps of the select thread's cycle, and the main thread's part between them. The select thread runs them
// while it holds the baton; which thread runs which step is the business of the caller.
#pragma once

#include <optional>

#include "xserver/core/support/hook.h"
#include "xserver/core/transport/transport.h"

namespace xserver {

// The select waits this long, whatever the block handlers ask.
inline constexpr uint32_t kSelectTimeoutMillis = 1000;

struct SocketWait {
  SelectSets sets;  // what the select waits for; then what it found
  uint32_t timeoutMillis = kSelectTimeoutMillis;
  bool grabMayBreak = false;  // a server grab with clients whose output is blocked
  // Filled in by the select.
  int result = 0;
  SocketError error = SocketError::None;
};

// Runs the work queue; then, unless a client has a whole request buffered, the block handlers, the due timers and
// the flush of pending output. Nothing when clients can be served without a select.
std::optional<SocketWait> PrepareSelect();
// True when a server grab is to be broken: the clients whose output is blocked were waited for, and no client of
// the grab sent anything.
bool GrabBroken(const SocketWait& wait);
// After a select that found sockets: the write-blocked clients that became writable get their output flushed, the
// readable clients are marked, and a ready listening socket has its connections accepted by a work procedure.
void NoteSelectResult(const SocketWait& wait);
// After a select that found nothing, or failed: bad sockets are dropped, and the due timers run.
void AfterEmptySelect(const SocketWait& wait);
// The main thread's part: the wakeup handlers with the select's result.
void RunWakeupHandlers(SocketWait& wait);

// Ends a server grab under which blocked output did not drain within a select, with no request to read.
inline Hook<void()> BreakServerGrab;

}  // namespace xserver
