// For the tests and fuzzers that run natively.
#include <sys/random.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "xserver/core/platform/platform.h"

namespace xserver {

uint32_t SystemTickCount() {
  const auto uptime = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count wraps to zero about every 49.7 days; compare two
  // ticks by their unsigned difference.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(uptime).count());
}

void SleepMillis(uint32_t millis, bool) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

// getentropy refuses more than 256 bytes in one call, so a larger buffer gives false.
bool GenerateRandomData(std::span<uint8_t> buffer) { return getentropy(buffer.data(), buffer.size()) == 0; }

bool SetEnvironmentText(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace xserver
