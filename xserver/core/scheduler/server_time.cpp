#include "xserver/core/scheduler/server_time.h"

namespace xserver {
namespace {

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

TimeStamp ClientTimeToServerTime(Time time) { return time == kCurrentTime ? currentTime : Nearest(time); }

void UpdateCurrentTime() {
  const TimeStamp now = ReadClock();
  if (now > currentTime) currentTime = now;
}

}  // namespace xserver
