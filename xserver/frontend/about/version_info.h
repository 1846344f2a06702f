// The version resources of program files, as the About box and the definitions show them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace xserver {

struct VersionInfo {
  VS_FIXEDFILEINFO fixed{};  // zero when the file has none
  WORD language = 0;         // of the first translation, under which the texts are read
  WORD codePage = 0;
  // The string values, empty where the file has none.
  std::string comments;
  std::string companyName;
  std::string fileDescription;
  std::string fileVersion;
  std::string internalName;
  std::string legalCopyright;
  std::string legalTrademarks;
  std::string originalFilename;
  std::string privateBuild;
  std::string productName;
  std::string productVersion;
  std::string specialBuild;
};

// Whether the file has version information at all.
bool HasVersionResource(const std::string& path);
// Nothing when the file has no version resource, or it cannot be read.
std::optional<VersionInfo> ReadFileVersion(const std::string& path);
// "major.minor.build", empty when both version numbers are 0.
std::string FormatFileVersion(const VS_FIXEDFILEINFO& fixed);

}  // namespace xserver
