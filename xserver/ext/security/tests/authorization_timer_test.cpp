#include <gtest/gtest.h>

#include "xserver/ext/security/authorizations.h"

namespace xserver::security {
namespace {

// The milliseconds until the record's timer runs; a few pass while the test runs.
uint64_t MillisLeft() { return MillisUntilNextTimer().value_or(0); }

TEST(AuthorizationTimer, ALongTimeoutRunsInFullOverSeveralPeriods) {
  TimerInit();
  constexpr uint64_t kTimeoutSeconds = 5000000;  // longer than 2^32 ms
  SecurityAuthorization record{.id = 0x100001, .timeout = kTimeoutSeconds};
  StartAuthorizationTimer(record);
  ASSERT_NE(record.timer, nullptr);
  uint64_t total = MillisLeft();
  int periods = 1;
  // The last period's end would free the authorization; it is not run here.
  while (record.secondsRemaining != 0 && periods < 10) {
    ASSERT_TRUE(record.timer->Force());
    total += MillisLeft();
    ++periods;
  }
  record.timer->Cancel();
  EXPECT_GT(periods, 1);
  EXPECT_NEAR(static_cast<double>(total), kTimeoutSeconds * 1000.0, 1000.0 * periods);
}

}  // namespace
}  // namespace xserver::security
