// The time that a transfer still needs, as a countdown that follows the measured rate without jumping about.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

class TimeEstimate {
 public:
  void Sample(int64_t tick, uint64_t done, uint64_t total);
  // Moves the countdown towards the estimate, when that is due.
  void Adjust(int64_t tick);
  void NearlyDone();

  // 0 until there is an estimate.
  int SecondsLeft() const { return shown_; }

 private:
  int samples_ = 0;
  uint64_t sampledBytes_ = 0;
  int64_t nextSample_ = 0;
  int64_t referenceTick_ = 0;
  uint64_t referenceBytes_ = 0;
  std::optional<int64_t> endTick_;
  int64_t nextAdjustment_ = 0;
  int shown_ = 0;
};

}  // namespace terminal
