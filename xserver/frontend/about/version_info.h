// The version resources of program files, as the About box and the definitions show them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace xserver {

struct VersionInfo {
  VS_FIXEDFILEINFO fixed{};  // zero when the file has none
  std::string fileDescription;
  std::string fileVersion;
  std::string productName;
  std::string productVersion;
  std::string legalCopyright;
  std::string specialBuild;
};

// Nothing when the file has no version resource.
std::optional<VersionInfo> ReadFileVersion(const std::string& path);
// "major.minor.build", empty when both version numbers are 0.
std::string FormatFileVersion(const VS_FIXEDFILEINFO& fixed);

}  // namespace xserver
