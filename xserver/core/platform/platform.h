// The few services of the operating system that the portable core needs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xserver {

uint32_t SystemTickCount();
// With `meekly`, the thread also lets every other one run first when it wakes.
void SleepMillis(uint32_t millis, bool meekly = false);
inline void OsSleepSeconds(uint32_t seconds) { SleepMillis(seconds * 1000); }
// From the system's cryptographic generator.
bool GenerateRandomData(std::span<uint8_t> buffer);
// Programs that the server starts inherit it.
bool SetEnvironmentText(const std::string& name, const std::string& value);

struct FileContents {
  std::vector<uint8_t> bytes;
  int64_t modified = 0;  // in seconds
};

// Reads a small configuration file.
std::optional<FileContents> ReadFileContents(const std::string& path);

}  // namespace xserver
