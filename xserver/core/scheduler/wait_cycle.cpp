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

// A read that fills a client's buffer leaves the client ready, so that the rest is read without a select. Such a
// client could keep newcomers and the others unheard, so the sockets are looked at this often all the same.
constexpr int32_t kLookAroundMillis = 15;

Time lastLook = 0;  // when the sockets were last selected on

}  // namespace

std::optional<SocketWait> PrepareSelect() {
  ProcessWorkQueue();
  const Time now = GetTimeInMillis();
  const bool lookAround = MillisBetween(lastLook, now) >= kLookAroundMillis;
  if (!socketSets.Ready().Empty() && !lookAround) return std::nullopt;
  WaitRequest request{socketSets.listeners | socketSets.devices | socketSets.Attended()};
  BlockHandler(request);
  TimerCheck();
  if (NewOutputPending()) FlushAllOutput();
  // A timer or the flush may have closed a client or made one ready.
  const bool ready = !socketSets.Ready().Empty();
  if (ready && !lookAround) return std::nullopt;
  lastLook = now;
  return SocketWait{.sets = {request.read, socketSets.writeBlocked},
                    .timeoutMillis = ready ? 0 : kSelectTimeoutMillis,
                    .grabMayBreak = !ready && GrabInProgress() != 0 && !socketSets.writeBlocked.Empty()};
}

bool GrabBroken(const SocketWait& wait) {
  return wait.grabMayBreak && wait.result >= 0 && wait.sets.read.Empty() && GrabInProgress() != 0;
}

void NoteSelectResult(const SocketWait& wait) {
  SocketSet writable = wait.sets.write & socketSets.writeBlocked;
  socketSets.writeBlocked -= writable;
  socketSets.outputPending |= writable;
  socketSets.readable = wait.sets.read & socketSets.clients;
  const SocketSet listening = wait.sets.read & socketSets.listeners;
  if (listening.Empty()) return;
  QueueWorkProc([listening](ClientRec*) {
    EstablishNewConnections(listening);
    return true;
  });
}

void AfterEmptySelect(const SocketWait& wait) {
  if (wait.result < 0) {
    ReportSocketError(wait.error, SocketOperation::Select);
    if (wait.error == SocketError::BadSocket || wait.error == SocketError::NotASocket) {
      CheckConnections();
      if (socketSets.clients.Empty()) return;
    }
  }
  TimerCheck();
}

void RunWakeupHandlers(SocketWait& wait) { WakeupHandler(wait.result, wait.sets.read); }

}  // namespace xserver
