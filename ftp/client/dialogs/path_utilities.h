// What the client's frame, panes and dialogs share: the file dialog, desktop shortcuts.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

namespace ftp {

// True when the user chose a file; `path` is then its full path.
bool BrowseForFile(bool open, UINT titleId, UINT extensionId, UINT filterId, DWORD flags, std::string& path);
// A shortcut on the desktop that starts the client with the site.
void CreateDesktopShortcut(const std::string& siteName);
// A command-line argument; names with blanks are quoted.
std::string QuoteIfNeeded(const std::string& argument);

}  // namespace ftp
