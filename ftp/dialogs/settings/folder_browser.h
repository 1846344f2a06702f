// The shell's dialog for choosing a folder of the file system.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ftp {

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start);

}  // namespace ftp
