#include "xserver/core/scheduler/server_time.h"

#include "xserver/core/hooks/desktop_hooks.h"

namespace xserver {
namespace {

constexpr uint32_t kHalfMonth = 0x80000000;

const int* firstInputWord = nullptr;
const int* secondInputWord = nullptr;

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
  if (InputPending()) desktopHooks.ProcessInputEvents();
  if (now > currentTime) currentTime = now;
}

void UpdateCurrentTimeIf() {
  if (!InputPending()) UpdateCurrentTime();
}

void SetInputCheck(const int* first, const int* second) {
  firstInputWord = first;
  secondInputWord = second;
}

bool InputPending() { return firstInputWord && secondInputWord && *firstInputWord != *secondInputWord; }

}  // namespace xserver
