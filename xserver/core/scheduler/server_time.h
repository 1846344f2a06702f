// The clock, and the server time by which events, grabs and selections are ordered.
#pragma once

#include <compare>

#include "xserver/core/platform/platform.h"
#include "xserver/core/protocol/types.h"

namespace xserver {

// The system's tick count, unless a test has put a clock of its own here.
inline Time (*ReadSystemClock)() = &SystemTickCount;

// The signed distance from one clock value to another; right across a wrap of the clock.
constexpr int32_t MillisBetween(Time from, Time to) { return static_cast<int32_t>(to - from); }

// Marks the start of the server on the clock.
void RecordStartTime();
// The clock, which never reads earlier than the start of the server. Once it has passed the start, it runs on and
// wraps as the tick count does.
Time GetTimeInMillis();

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
