// The figures that a site's Information page shows.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace ftp {

class Statistics {
 public:
  using Clock = std::chrono::steady_clock;

  // Begins anew for a connection made now.
  void Restart();
  void AddTransfer(uint64_t bytes, Clock::duration time);

  std::string ConnectTime() const;
  std::string ConnectedFor() const;
  // Rates are in KB a second. The average stays as set until the next transfer begins a new one.
  LONG AverageRate() const { return averageRate_; }
  void SetAverageRate(LONG rate);

  std::string lastTransferTime;
  LONG lastRate = 0;

 private:
  FILETIME connectedAt_{};
  Clock::time_point connected_ = Clock::now();
  uint64_t totalBytes_ = 0;
  Clock::duration totalTime_{};
  LONG averageRate_ = 0;
};

}  // namespace ftp
