#include "xserver/ext/support/sleep_until.h"

#include <algorithm>
#include <list>
#include <new>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"

namespace xserver {
namespace {

struct SleepUntilRec {
  TimeStamp revive;
  ClientRec* client;
  XID id;  // a server-made id of the client, so that the record goes with it
  SleepNotify notify = nullptr;
  void* closure = nullptr;
};

// The queue and its resource type, which is made again in each generation, and the wait handlers that wake it.
struct SleepQueue {
  ResourceType<SleepUntilRec> type;
  uint32_t generation = 0;
  WaitHandlerId handlers = WaitHandlerId::None;
  std::list<SleepUntilRec*> records;  // earliest first
};

SleepQueue sleepers;

void ClientAwaken(ClientRec& client, void*) {
  if (!client.clientGone) AttendClient(client);
}

void SleepUntilDelete(SleepUntilRec& record, XID) {
  std::erase(sleepers.records, &record);
  if (record.notify) record.notify(*record.client, record.closure);
  delete &record;
}

// The server time moves to the clock first: input never waits for the dispatcher, so none is pending here.
void WakeThoseDue() {
  UpdateCurrentTime();
  while (!sleepers.records.empty() && sleepers.records.front()->revive <= currentTime)
    FreeResource(sleepers.records.front()->id);
}

void SleepUntilBlockHandler(WaitRequest& wait) {
  if (sleepers.records.empty()) return;
  WakeThoseDue();
  if (!sleepers.records.empty())
    wait.AdjustWaitForDelay(sleepers.records.front()->revive.milliseconds - currentTime.milliseconds);
}

void SleepUntilWakeupHandler(int, SocketSet&) {
  if (!sleepers.records.empty()) WakeThoseDue();
  if (!sleepers.records.empty()) return;
  RemoveBlockAndWakeupHandlers(std::exchange(sleepers.handlers, WaitHandlerId::None));
}

}  // namespace

bool ClientSleepUntil(ClientRec& client, TimeStamp revive, SleepNotify notify, void* closure) {
  if (!sleepers.type || sleepers.generation != dispatchState.serverGeneration) {
    sleepers.type = CreateNewResourceType(&SleepUntilDelete);
    if (!sleepers.type) return false;
    sleepers.generation = dispatchState.serverGeneration;
    sleepers.handlers = WaitHandlerId::None;  // the reset removed them
  }
  auto* record = new (std::nothrow) SleepUntilRec{revive, &client, FakeClientID(client.index)};
  if (!record) return false;
  if (sleepers.handlers == WaitHandlerId::None) {
    sleepers.handlers = RegisterBlockAndWakeupHandlers(&SleepUntilBlockHandler, &SleepUntilWakeupHandler);
    if (sleepers.handlers == WaitHandlerId::None) {
      delete record;
      return false;
    }
  }
  if (!AddResource(record->id, sleepers.type, record)) return false;  // which deleted the record
  record->notify = notify ? notify : &ClientAwaken;
  record->closure = closure;
  const auto later =
      std::ranges::find_if(sleepers.records, [&](const SleepUntilRec* queued) { return queued->revive > revive; });
  sleepers.records.insert(later, record);
  IgnoreClient(client);
  return true;
}

TimeStamp TimeStampAfter(TimeStamp from, uint32_t delay) {
  TimeStamp due = from;
  due.milliseconds += delay;
  if (due.milliseconds < from.milliseconds) ++due.months;
  return due;
}

}  // namespace xserver
