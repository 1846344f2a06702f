// Notices a display manager that keeps resetting the server.
#pragma once

#include "xserver/core/scheduler/server_time.h"

namespace xserver {

class XdmcpResetGuard {
 public:
  // True for the fourth reset in a row by XDMCP within a minute of the first; the count then starts again.
  bool TooManyAfter(bool byXdmcp, Time now) {
    if (count_ == 0) windowStart_ = now;
    count_ = byXdmcp && MillisBetween(windowStart_, now) <= kWindowMillis ? count_ + 1 : 0;
    if (count_ <= kAllowedResets) return false;
    count_ = 0;
    return true;
  }

 private:
  static constexpr int kAllowedResets = 3;
  static constexpr int32_t kWindowMillis = 60000;

  int count_ = 0;
  Time windowStart_ = 0;
};

}  // namespace xserver
