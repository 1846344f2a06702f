// Whether a folder that the settings name is there, by the rules that the server's settings have always been read
// with.
#pragma once

#include <string>

namespace xserver {

// A bare drive ("C:") is taken as that drive's root. A trailing backslash is dropped from paths that do not have a
// drive's colon as their second character, unless the path has three characters.
bool DirectoryExists(const std::string& path);

}  // namespace xserver
