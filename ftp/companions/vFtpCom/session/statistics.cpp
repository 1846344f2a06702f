/*
 * Keeps the figures of one connection: when it began, how the last transfer went and the average
 * rate over all since.
 */
#include "ftp/companions/vFtpCom/session/statistics.h"

#include <cmath>

#include "base/text.h"
#include "ftp/common/file_time.h"

namespace ftp {
namespace {

using Seconds = std::chrono::duration<double>;

LONG RateOf(uint64_t bytes, Seconds time) {
  // The floor of a millisecond avoids a division by zero: 2048 bytes in no time count as 2000 KB a
  // second.
  constexpr double kKilobyte = 1024;
  constexpr double kShortestTime = 0.001;
  return std::lround(static_cast<double>(bytes) / kKilobyte / std::max(time.count(), kShortestTime));
}

}  // namespace

void Statistics::Restart() {
  *this = {};
  GetSystemTimeAsFileTime(&connectedAt_);
}

void Statistics::AddTransfer(uint64_t bytes, Clock::duration time) {
  lastTransferTime = base::Format("%.2f seconds", Seconds{time}.count());
  lastRate = RateOf(bytes, time);
  // The average weighs by time: 100 KB in 1 second and 100 KB in 3 give 50.
  averageRate_ = RateOf(totalBytes_ += bytes, totalTime_ += time);
}

std::string Statistics::ConnectTime() const {
  char text[128] = "";
  FormatFileTimeWithZone(connectedAt_, text, sizeof text, true);
  return text;
}

std::string Statistics::ConnectedFor() const {
  const auto seconds = static_cast<int>(Seconds{Clock::now() - connected_}.count());
  return base::Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void Statistics::SetAverageRate(LONG rate) {
  averageRate_ = rate;
  totalBytes_ = 0;
  totalTime_ = {};
}

}  // namespace ftp
