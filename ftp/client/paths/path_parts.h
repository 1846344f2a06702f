// The parts of Windows paths: roots, also of network shares, directories and file names, stepping
// over double-byte characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ftp {

// The directory's full path ending in "\"; the current directory without one. None when it cannot be
// entered or the path would not fit in MAX_PATH. The current directory is left as it was.
std::optional<std::string> GetFullDirectory(const char* directory);
std::optional<std::string> GetCurrentDirectoryWithSlash();
// The length of the root: 2 for "C:", that of "\\server\share" for a network path, else 0. `root`
// gets the root (a mapped drive's letter where one serves the share, else the current directory's
// root for a relative path); `mapped` the path through that drive.
size_t GetPathRoot(std::string_view path, std::string* root, std::string* mapped);
// What follows the last "\", "/" or ":" beyond the root.
std::string GetFileNamePart(std::string_view path);
// The path up to its last separator, or its root; none when it has neither.
std::optional<std::string> GetDirectoryPart(std::string_view path);
// What follows the last "\" or ":" that something other than "\" follows: "b" of "C:\a\b", the
// whole of "C:\".
std::string LastPathComponent(std::string_view path);

}  // namespace ftp
