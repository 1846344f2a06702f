#include "xserver/core/scheduler/wait_cycle.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/timer.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"

namespace xserver {
namespace {

// How long buffered requests may keep the main thread from its messages.
constexpr int32_t kServingSliceMillis = 15;

Time lastLook = 0;  // when the sockets were last waited for

void ResumeBlockedOutput(SocketSet writable) {
  writable &= socketSets.writeBlocked;
  socketSets.writeBlocked -= writable;
  socketSets.outputPending |= writable;
}

}  // namespace

std::optional<SocketWait> PlanWait() {
  // Clients with whole requests at hand are served without a wait, but the sockets are looked at
  // now and then all the same: a client that always has more would keep newcomers and the others unheard.
  const Time now = GetTimeInMillis();
  const bool lookAround = MillisBetween(lastLook, now) >= kServingSliceMillis;
  if (!socketSets.Ready().Empty() && !lookAround) return std::nullopt;
  WaitRequest request{socketSets.listeners | socketSets.devices | socketSets.Attended()};
  BlockHandler(request);
  if (const std::optional<uint32_t> delay = MillisUntilNextTimer()) request.AdjustWaitForDelay(*delay);
  if (NewOutputPending()) FlushAllOutput();
  if (!socketSets.Ready().Empty()) {
    if (!lookAround) return std::nullopt;
    request.timeoutMillis = 0;
  }
  lastLook = now;
  const bool fullWait = request.timeoutMillis == WaitRequest{}.timeoutMillis;
  return SocketWait{.sets = {request.read, socketSets.writeBlocked},
                    .timeoutMillis = request.timeoutMillis,
                    .grabMayBreak = fullWait && GrabInProgress() != 0 && !socketSets.writeBlocked.Empty()};
}

void FinishWait(SocketWait& wait) {
  if (wait.grabMayBreak && !wait.interrupted && wait.sets.read.Empty() && GrabInProgress() != 0) BreakServerGrab();
  WakeupHandler(wait.result, wait.sets.read);
  if (wait.result < 0) {
    ReportSocketError(wait.error, SocketOperation::Select);
    if (wait.error == SocketError::BadSocket || wait.error == SocketError::NotASocket) CheckConnections();
    return;
  }
  ResumeBlockedOutput(wait.sets.write);
  socketSets.readable = wait.sets.read & socketSets.clients;
  EstablishNewConnections(wait.sets.read);
}

void ServeClientsAndWork() {
  const Time start = GetTimeInMillis();
  do {
    ServeReadyClients();
    // Clients that were passed over for their priority are found again by the next wait, along with any higher ones.
    socketSets.readable = {};
    TimerCheck();
    ProcessWorkQueue();
  } while (!socketSets.Ready().Empty() && !dispatchState.Ending() &&
           MillisBetween(start, GetTimeInMillis()) < kServingSliceMillis);
}

}  // namespace xserver
