/*
 * Provides the platform services through Win32 calls and the system's preferred random generator,
 * keeping no state of its own.
 */
#include <windows.h>
// These need windows.h first.
#include <bcrypt.h>

#include "xserver/core/platform/platform.h"

namespace xserver {

uint32_t SystemTickCount() { return GetTickCount(); }

void SleepMillis(uint32_t millis, bool meekly) {
  // The priority counts at the moment the sleep ends: a thread that wakes below normal lets ready
  // threads of normal priority go first. Afterwards it is set to normal, whatever it was before.
  if (meekly) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  Sleep(millis);
  if (meekly) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

bool GenerateRandomData(std::span<uint8_t> buffer) {
  const auto size = static_cast<ULONG>(buffer.size());
  return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buffer.data(), size, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool SetEnvironmentText(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableA(name.c_str(), value.c_str());
}

}  // namespace xserver
