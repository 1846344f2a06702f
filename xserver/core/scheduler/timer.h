// Timers. Their callbacks run on the select thread, which holds the baton, before and after each select.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "xserver/core/protocol/types.h"

namespace xserver {

// What becomes of the callback of a timer that is still armed when it is set again.
enum class OldCallback : uint8_t {
  Drop,
  RunOnce,  // runs now, and its result is ignored; it must leave its timer alone
};

class Timer {
 public:
  // Gives the milliseconds until it is to run again, or 0. It may destroy its timer if it gives 0.
  using Callback = std::function<uint32_t(Time now)>;

  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { Cancel(); }

  // A delay of 0 only disarms the timer.
  void Set(uint32_t delay, Callback callback, OldCallback old = OldCallback::Drop);
  // A time that has passed runs the callback at once.
  void SetAt(Time expiry, Callback callback, OldCallback old = OldCallback::Drop);
  void Cancel();
  // Runs the callback of an armed timer now.
  bool Force();
  bool Armed() const;

 private:
  friend void TimerCheck();
  friend std::optional<uint32_t> MillisUntilNextTimer();

  // Takes the timer out of the list, after running its callback a last time when it was armed and
  // `old` asks for it. Gives the time of the call.
  Time Disarm(OldCallback old);
  void Arm(Time expiry);
  void Fire(Time now);

  Time expiry_ = 0;
  Callback callback_;
};

// The flags of TimerSet.
enum TimerFlag : unsigned {
  TimerAbsolute = 1,  // `millis` is the time at which it runs
  TimerForceOld = 2,  // the callback of an armed timer runs once first
};

// Sets the timer to run the callback `millis` from now; 0 only disarms it. A null timer is made here, to be given
// back through TimerFree. Gives the timer, or null when none could be made.
Timer* TimerSet(Timer* timer, unsigned flags, uint32_t millis, Timer::Callback callback);
// Cancels and frees a timer that TimerSet made.
void TimerFree(Timer* timer);

struct TimerFreer {
  void operator()(Timer* timer) const { TimerFree(timer); }
};
using OwnedTimer = std::unique_ptr<Timer, TimerFreer>;

// Runs every timer that is due.
void TimerCheck();
std::optional<uint32_t> MillisUntilNextTimer();
// Disarms them all.
void TimerInit();

}  // namespace xserver
