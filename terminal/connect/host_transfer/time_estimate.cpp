#include "terminal/connect/host_transfer/time_estimate.h"

#include <algorithm>

#include "terminal/common/ticks.h"

namespace terminal {
namespace {

constexpr int kReferenceSamples = 3;  // the first packets are not typical
constexpr int kSilentSamples = 6;
constexpr int kTicksBetweenSamples = 90;

// By how many seconds the estimate may exceed the countdown before that slows, stands, climbs and jumps.
constexpr int kSlowsUpTo = 4;
constexpr int kStandsUpTo = 8;
constexpr int kJumpsBeyond = 20;
constexpr int kSlowingTicks = 3;
// How long a second lasts while the countdown is 1, 2, 3, or more seconds behind.
constexpr int kHurriedTicks[] = {18, 17, 15, 14};

}  // namespace

void TimeEstimate::Sample(int64_t tick, uint64_t done, uint64_t total) {
  if (done <= sampledBytes_ || total == 0 || tick < nextSample_) return;
  sampledBytes_ = done;
  if (++samples_ <= kReferenceSamples) {
    referenceTick_ = tick;
    referenceBytes_ = done;
  }
  if (samples_ <= kSilentSamples) return;
  const double ticksPerByte = static_cast<double>(tick - referenceTick_) / static_cast<double>(done - referenceBytes_);
  endTick_ =
      tick + kTicksPerSecond + static_cast<int64_t>(ticksPerByte * static_cast<double>(total - std::min(done, total)));
  nextSample_ = tick + kTicksBetweenSamples;
}

void TimeEstimate::Adjust(int64_t tick) {
  if (!endTick_ || tick < nextAdjustment_) return;
  const int left = static_cast<int>((*endTick_ - tick) / kTicksPerSecond);
  const int excess = left - shown_;
  if (excess == 0) return;
  int ticks = kTicksPerSecond;
  if (excess > kJumpsBeyond || excess < -kJumpsBeyond) {
    shown_ = left;
  } else if (excess > kStandsUpTo) {
    ++shown_;
    ticks += (kStandsUpTo - excess) * kTicksPerSecond / (kJumpsBeyond - kStandsUpTo);
  } else if (excess <= kSlowsUpTo) {
    --shown_;
    ticks = excess < 0 ? kHurriedTicks[std::min<int>(-excess, std::size(kHurriedTicks)) - 1]
                       : ticks + kSlowingTicks * (excess - 1);
  }
  shown_ = std::max(shown_, 1);
  nextAdjustment_ = tick + ticks;
}

void TimeEstimate::NearlyDone() {
  if (endTick_) shown_ = 1;
}

}  // namespace terminal
