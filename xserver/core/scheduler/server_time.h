// The clock, and the server time by which events, grabs and selections are ordered.
#pragma once

#include <compare>

#include "xserver/core/platform/platform.h"
#include "xserver/core/protocol/types.h"

namespace xserver {

// The system's tick count, unless a test has put a clock of its own here.
inline Time (*GetTimeInMillis)() = &SystemTickCount;

// The signed distance from one clock value to another; right across a wrap of the clock.
constexpr int32_t MillisBetween(Time from, Time to) { return static_cast<int32_t>(to - from); }

struct TimeStamp {
  uint32_t months = 0;  // wraps of the millisecond counter
  Time milliseconds = 0;
  auto operator<=>(const TimeStamp&) const = default;
};

// Only ever moves forward.
inline TimeStamp currentTime;

// The time stamp nearest to the current time that has these milliseconds; kCurrentTime is now.
TimeStamp ClientTimeToServerTime(Time time);

// Moves the time to the clock. Input never waits for the dispatcher: the desktop delivers each event from the
// window procedure that receives it.
void UpdateCurrentTime();

}  // namespace xserver
