/*
 * Holds back a client until one of its conditions on counters is met or one of those counters is
 * destroyed. ProcSyncAwait builds a SyncAwait with one trigger per condition, makes it a resource
 * and stops reading the client. Whichever condition fires first calls End, which sends the events,
 * attends the client again and frees the await with all its conditions.
 */
#include "xserver/ext/sync/await.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver::sync {
namespace {

class SyncAwait;
ResourceType<SyncAwait> awaitType;

class SyncAwait {
 public:
  explicit SyncAwait(ClientRec& client) : client_(client), id_(FakeClientID(client.index)) {}

  static void Free(SyncAwait& await, XID) { delete &await; }

  XID Id() const { return id_; }

  Status Add(const WaitCondition& wanted) {
    // Init would take kNone as a trigger without a counter, but IsWorthAnEvent and the events read
    // the counter unchecked.
    if (wanted.counter == kNone) return client_.Fail(registration.Error(kBadCounter), kNone);
    Condition& condition = conditions_.emplace_back(*this, wanted.eventThreshold.Value());
    return condition.Init(client_, {wanted.counter, wanted.valueType, wanted.waitValue.Value(), wanted.testType});
  }

  bool IsMetNow() const { return std::ranges::any_of(conditions_, &Condition::IsMetNow); }

  // Deletes the await.
  void End() {
    if (!client_.clientGone) {
      SendCounterNotifyEvents();
      AttendClient(client_);
    }
    // Comes last, as it deletes this object and the condition whose Fired or CounterDestroyed made
    // the call; neither may touch a member afterwards.
    FreeResource(id_);
  }

 private:
  class Condition : public SyncTrigger {
   public:
    Condition(SyncAwait& await, int64_t threshold) : await_(await), threshold_(threshold) {}

    void Fired() override { await_.End(); }
    void CounterDestroyed() override { await_.End(); }

    // Ending the await does not imply an event. With PositiveComparison, test value 10 and
    // threshold 5, a counter at 12 ends it, but 2 >= 5 is false. A difference that overflows gives
    // no event; a counter being destroyed gives one regardless of the threshold.
    bool IsWorthAnEvent() const {
      if (Counter()->BeingDestroyed()) return true;
      int64_t difference;
      if (__builtin_sub_overflow(Counter()->Value(), TestValue(), &difference)) return false;
      return IsPositive(Test()) ? difference >= threshold_ : difference <= threshold_;
    }

   private:
    SyncAwait& await_;
    const int64_t threshold_;
  };

  void SendCounterNotifyEvents() const {
    // Counted beforehand, since each event tells how many follow it: three events carry 2, 1 and
    // 0.
    auto following = std::ranges::count_if(conditions_, &Condition::IsWorthAnEvent);
    UpdateCurrentTime();
    for (const Condition& condition : conditions_) {
      if (!condition.IsWorthAnEvent()) continue;
      const SyncCounter& counter = *condition.Counter();
      SendEventToClient(client_, CounterNotifyEvent{.type = registration.Event(kCounterNotify),
                                                    .counter = counter.Id(),
                                                    .waitValue = WireValue::From(condition.TestValue()),
                                                    .counterValue = WireValue::From(counter.Value()),
                                                    .time = currentTime.milliseconds,
                                                    .count = static_cast<uint16_t>(--following),
                                                    .destroyed = counter.BeingDestroyed()});
    }
  }

  ClientRec& client_;
  const XID id_;
  // A deque, because counters keep pointers to the conditions and emplace_back leaves the earlier
  // ones where they are.
  std::deque<Condition> conditions_;
};

}  // namespace

bool CreateAwaitResourceType() {
  awaitType = CreateNewResourceType(SyncAwait::Free, ResourceClass::NeverRetain);
  return awaitType != 0;
}

Status ProcSyncAwait(ClientRec& client, const AwaitReq&, std::span<WaitCondition> conditions) {
  if (!TailIsWhole<AwaitReq>(client)) return BadLength;
  if (conditions.empty()) return client.Fail(BadValue, 0);
  auto built = std::make_unique<SyncAwait>(client);
  for (const WaitCondition& condition : conditions) {
    if (const Status status = built->Add(condition); status != Success) return status;
  }

  SyncAwait* await = built.release();
  if (!AddResource(await->Id(), awaitType, await)) return BadAlloc;
  // Must come before End, which attends the client again; the other way round the client would
  // stay ignored.
  IgnoreClient(client);
  if (await->IsMetNow()) await->End();
  return Success;
}

}  // namespace xserver::sync
