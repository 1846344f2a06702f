// The terminal's clock. Time-outs are counted in ticks of 55 ms, 18 of which count as a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace terminal {

inline constexpr int kTickMilliseconds = 55;
inline constexpr int kTicksPerSecond = 18;

inline std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline std::int64_t CurrentTick() { return NowMilliseconds() / kTickMilliseconds; }

}  // namespace terminal
