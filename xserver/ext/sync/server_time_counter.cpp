#include "xserver/ext/sync/server_time_counter.h"

#include <algorithm>

#include "xserver/core/scheduler/server_time.h"

namespace xserver::sync {
namespace {

// Even with nothing to wait for, the counter must see every wrap of the 32-bit clock.
constexpr int64_t kLongestRest = 24 * 60 * 60 * 1000;

}  // namespace

ServerTimeCounter::ServerTimeCounter(XID id) : SyncCounter(id, GetTimeInMillis()) {
  current = this;
  ServerTimeCounter::Changed();
}

void ServerTimeCounter::CatchUp() {
  const Time elapsed = GetTimeInMillis() - static_cast<Time>(Value());
  catchingUp_ = true;
  Change(Value() + elapsed);
  catchingUp_ = false;
  Changed();
}

void ServerTimeCounter::Changed() {
  if (catchingUp_) return;
  int64_t due = Value() + kLongestRest;
  for (const SyncTrigger* trigger : Triggers()) {
    if (IsPositive(trigger->Test()) && trigger->TestValue() > Value()) due = std::min(due, trigger->TestValue());
  }
  if (nextTrigger_.Armed() && due >= timerDue_) return;
  timerDue_ = due;
  // Never at once: this may run in the middle of a change to the triggers.
  const int32_t delay = std::max(1, MillisBetween(GetTimeInMillis(), static_cast<Time>(due)));
  TimerSet(&nextTrigger_, 0, static_cast<uint32_t>(delay), [this](Time) {
    CatchUp();
    return 0u;
  });
}

}  // namespace xserver::sync
