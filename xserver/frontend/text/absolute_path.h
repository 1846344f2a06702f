// How the front end makes a path that a user or a file gave absolute: which forms stand as they are, which take the
// current folder of their drive or the current drive, and which are taken as relative to a base folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace xserver {

// Paths never grow beyond this.
inline constexpr size_t kLongestAbsolutePath = 260;
// A definition that names this is left to the program that expands it.
inline constexpr std::string_view kUsersPathMarker = "%USERS_PATH%";

// What the rules need to know of the process: its current drive, and the current folder of a drive (none when that
// drive cannot be read).
struct CurrentFolders {
  std::function<char()> drive;
  std::function<std::optional<std::string>(char drive)> folderOf;
};

// Paths of two characters or less, UNC paths and rooted drive paths stay; "X:name" gets the current folder of drive
// X, or its root when that cannot be read; "\name" (a letter or digit after the backslash) the current drive; any
// other path is appended to the base, which ends with its separator. Cut to kLongestAbsolutePath characters.
std::string MakeAbsolutePath(std::string_view path, std::string_view base, const CurrentFolders& current);

// Against the user's folder, unless the path holds kUsersPathMarker.
std::string ResolveUserPath(std::string_view path, std::string_view userDirectory, const CurrentFolders& current);

}  // namespace xserver
