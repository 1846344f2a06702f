// Directory paths on a server: "/pub/linux" on UNIX, "C:\PUB" on DOS, "DISK:[PUB.LINUX]" on VMS.
// A path shows by its form which of them it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ftp {

struct PathLevel {
  std::string path;
  std::string name;

  bool operator==(const PathLevel&) const = default;
};

// The path of the directory `name` inside `directory`; `name` itself when that is absolute.
std::string JoinRemotePath(std::string_view directory, std::string_view name);
// The path of the file `name` inside `directory`.
std::string JoinRemoteFile(std::string_view directory, std::string_view name);
// Every level from the root down to the directory itself.
std::vector<PathLevel> SplitRemotePath(std::string_view path);

struct RemoteFile {
  std::string directory;  // empty for a bare name
  std::string name;
};
RemoteFile SplitRemoteFile(std::string_view path);

}  // namespace ftp
