// The system counter "SERVERTIME": the milliseconds since the system started, in 64 bits.
#pragma once

#include <string_view>

#include "xserver/core/scheduler/timer.h"
#include "xserver/ext/sync/counter.h"

namespace xserver::sync {

class ServerTimeCounter : public SyncCounter {
 public:
  static constexpr std::string_view kName = "SERVERTIME";
  static constexpr int64_t kResolution = 4;

  // The one of this generation, which a resource of the server owns.
  static inline ServerTimeCounter* current = nullptr;

  explicit ServerTimeCounter(XID id);
  ~ServerTimeCounter() override { current = nullptr; }

  bool IsSystemCounter() const override { return true; }

  // The counter moves only when a trigger is due and when a request is about to look at it.
  void CatchUp();

 private:
  void Changed() override;

  Timer nextTrigger_;
  int64_t timerDue_ = 0;
  bool catchingUp_ = false;
};

}  // namespace xserver::sync
