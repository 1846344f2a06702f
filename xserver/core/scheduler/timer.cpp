/*
 * Keeps the armed timers in one list, earliest first, so that the next one due is at the front.
 * Setting a timer takes it out and inserts it at its new place; TimerCheck fires from the front
 * until it meets one that is not due. Times are compared by signed distance, so the order holds
 * when the clock wraps.
 */
#include "xserver/core/scheduler/timer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"

namespace xserver {
namespace {

// Distances on the clock are signed, which bounds a delay at some 24 days.
constexpr uint32_t kLongestDelay = 0x7FFFFFFF;

// Earliest first. Never destroyed, because timers with static lifetime cancel themselves at exit.
std::vector<Timer*>& ArmedTimers() {
  static auto* timers = new std::vector<Timer*>;
  return *timers;
}

}  // namespace

Time Timer::Disarm(OldCallback old) {
  // Read before the old callback runs, so a new delay does not grow by the time that callback
  // takes.
  const Time now = GetTimeInMillis();
  const bool wasArmed = Armed();
  Cancel();
  if (wasArmed && old == OldCallback::RunOnce) {
    const Callback callback = callback_;
    callback(now);
  }
  return now;
}

void Timer::Set(uint32_t delay, Callback callback, OldCallback old) {
  const Time now = Disarm(old);
  if (delay == 0) return;
  callback_ = std::move(callback);
  Arm(now + std::min(delay, kLongestDelay));
}

void Timer::SetAt(Time expiry, Callback callback, OldCallback old) {
  const Time now = Disarm(old);
  callback_ = std::move(callback);
  if (MillisBetween(now, expiry) > 0)
    Arm(expiry);
  else
    Fire(now);
}

void Timer::Cancel() { std::erase(ArmedTimers(), this); }

bool Timer::Force() {
  if (!Armed()) return false;
  Fire(GetTimeInMillis());
  return true;
}

bool Timer::Armed() const { return std::ranges::count(ArmedTimers(), this) != 0; }

void Timer::Arm(Time expiry) {
  Cancel();
  expiry_ = expiry;
  // A timer goes in front of those with the same expiry. Across a wrap, 5 counts as 21 ms later
  // than 0xFFFFFFF0.
  const auto notEarlier = [expiry](const Timer* other) { return MillisBetween(expiry, other->expiry_) >= 0; };
  ArmedTimers().insert(std::ranges::find_if(ArmedTimers(), notEarlier), this);
  if (ArmedTimers().front() == this) InterruptWait();
}

void Timer::Fire(Time now) {
  // Disarmed first, so that the callback may set its own timer again; if it then gives 0, that
  // setting stands.
  Cancel();
  const Callback callback = callback_;  // it may destroy this timer
  if (const uint32_t delay = callback(now)) Arm(now + std::min(delay, kLongestDelay));
}

Timer* TimerSet(Timer* timer, unsigned flags, uint32_t millis, Timer::Callback callback) {
  if (!timer) timer = new (std::nothrow) Timer;
  if (!timer) return nullptr;
  const OldCallback old = flags & TimerForceOld ? OldCallback::RunOnce : OldCallback::Drop;
  // A `millis` of 0 disarms even with TimerAbsolute.
  if (millis != 0 && (flags & TimerAbsolute))
    timer->SetAt(millis, std::move(callback), old);
  else
    timer->Set(millis, std::move(callback), old);
  return timer;
}

void TimerFree(Timer* timer) { delete timer; }

void TimerCheck() {
  if (ArmedTimers().empty()) return;
  // One reading serves the whole round: a timer that asks for 1 ms more expires at now + 1, so it
  // cannot keep the loop going.
  const Time now = GetTimeInMillis();
  while (!ArmedTimers().empty() && MillisBetween(now, ArmedTimers().front()->expiry_) <= 0)
    ArmedTimers().front()->Fire(now);
}

std::optional<uint32_t> MillisUntilNextTimer() {
  if (ArmedTimers().empty()) return std::nullopt;
  return std::max(MillisBetween(GetTimeInMillis(), ArmedTimers().front()->expiry_), 0);
}

void TimerInit() { ArmedTimers().clear(); }

}  // namespace xserver
