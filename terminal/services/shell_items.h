// Shortcut files and the system's folder chooser.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace terminal {

// The shortcut is named after the description, which is cut so that the whole path fits.
bool CreateShellLink(const std::string& target, const std::string& folder, const std::string& description);

// Empty texts leave the chooser's own.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& start, const std::string& caption,
                                           const std::string& title);

}  // namespace terminal
