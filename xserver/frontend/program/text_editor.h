// Opens a text file of the server (the log, a saved resource database) in the user's editor.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

// The editor of the settings, else the platform's usual one and then a second choice. Reports when none starts.
void OpenTextFileInEditor(HWND owner, const std::string& path);

}  // namespace xserver
