#include "xserver/frontend/platform/folders.h"

#include <sys/stat.h>

namespace xserver {

bool DirectoryExists(const std::string& path) {
  constexpr size_t kBareDriveLength = 2;
  constexpr size_t kKeptLength = 3;
  std::string asked = path;
  const bool driveColon = asked.size() >= 2 && asked[1] == ':';
  if (asked.size() == kBareDriveLength && driveColon) asked += '\\';
  if (!driveColon && asked.size() != kKeptLength && asked.ends_with('\\')) asked.pop_back();
  struct _stat found {};
  return _stat(asked.c_str(), &found) == 0 && (found.st_mode & _S_IFDIR) != 0;
}

}  // namespace xserver
