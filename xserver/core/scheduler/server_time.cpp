#include "xserver/core/scheduler/server_time.h"

#include <atomic>

namespace xserver {
namespace {

// Both threads read the clock.
std::atomic<Time> startTime{0};
std::atomic<bool> passedStartTime{true};

constexpr uint32_t kHalfMonth = 0x80000000;

TimeStamp Nearest(Time milliseconds) {
  TimeStamp stamp{currentTime.months, milliseconds};
  if (milliseconds > currentTime.milliseconds) {
    if (milliseconds - currentTime.milliseconds > kHalfMonth) --stamp.months;
  } else if (currentTime.milliseconds - milliseconds > kHalfMonth) {
    ++stamp.months;
  }
  return stamp;
}

// An event may be stamped a little ahead of the clock; only a large step back is a wrap.
TimeStamp ReadClock() {
  const Time now = GetTimeInMillis();
  const bool wrapped = now < currentTime.milliseconds && MillisBetween(currentTime.milliseconds, now) > 0;
  return {currentTime.months + (wrapped ? 1 : 0), now};
}

}  // namespace

void RecordStartTime() {
  startTime = ReadSystemClock();
  passedStartTime = false;
}

Time GetTimeInMillis() {
  const Time now = ReadSystemClock();
  if (passedStartTime) return now;
  // Compared by the signed distance, so that a tick count that passes 2^31 or wraps does not stop the clock.
  if (MillisBetween(startTime, now) < 0) return startTime;
  passedStartTime = true;
  return now;
}

TimeStamp ClientTimeToServerTime(Time time) { return time == kCurrentTime ? currentTime : Nearest(time); }

void UpdateCurrentTime() {
  const TimeStamp now = ReadClock();
  if (now > currentTime) currentTime = now;
}

}  // namespace xserver
