// Timers. Their callbacks run on the main thread, between requests.
#pragma once

#include <functional>
#include <optional>

#include "xserver/core/protocol/types.h"

namespace xserver {

class Timer {
 public:
  // Gives the milliseconds until it is to run again, or 0. It may destroy its timer if it gives 0.
  using Callback = std::function<uint32_t(Time now)>;

  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { Cancel(); }

  // A delay of 0 only disarms the timer.
  void Set(uint32_t delay, Callback callback);
  // A time that has passed runs the callback at once.
  void SetAt(Time expiry, Callback callback);
  void Cancel();
  // Runs the callback of an armed timer now.
  bool Force();
  bool Armed() const;

 private:
  friend void TimerCheck();
  friend std::optional<uint32_t> MillisUntilNextTimer();

  void Arm(Time expiry);
  void Fire(Time now);

  Time expiry_ = 0;
  Callback callback_;
};

// Runs every timer that is due.
void TimerCheck();
std::optional<uint32_t> MillisUntilNextTimer();
// Disarms them all.
void TimerInit();

}  // namespace xserver
