// What the serial-link library needs of the running server: the paths of its libraries, its configuration and its
// display, in a named block of shared memory. Its existence also tells the library that such a server runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace xserver {

struct SerialLinkInfo {
  std::string libraryPath;
  std::string languageLibraryPath;
  std::string secondModulePath;
  std::string settingsFile;
  uint32_t displayNumber = 0;
};

inline constexpr size_t kSerialLinkInfoSize = 787;

// The block's bytes, or nothing when the texts do not fit in it.
std::optional<base::ByteVector> SerialLinkInfoBytes(const SerialLinkInfo& info);

// Once, in the first generation: false, creating nothing, unless the loopback transport is enabled.
bool InitSerialLinkSupport();
bool IsSerialLinkActive();
void ReleaseSerialLinkInfo();

}  // namespace xserver
