// Waiting for a condition.
#pragma once

#include <chrono>
#include <thread>

namespace testing {

using Duration = std::chrono::milliseconds;

// Long enough for a loaded machine; only a failing test waits this long.
inline constexpr Duration kPatience{30'000};

// Whether the condition came true in time.
template <class Condition>
[[nodiscard]] bool Eventually(Condition&& condition, Duration patience = kPatience) {
  constexpr Duration kPause{10};
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPause);
  }
  return true;
}

}  // namespace testing
