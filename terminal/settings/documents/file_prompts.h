// Asking the user for a file on behalf of a channel, a script or the command window.
#pragma once

#include <windows.h>

#include <optional>

#include "terminal/connect/files/file_request.h"

namespace terminal {

// False when the user cancels. A save dialog leaves in the request what is to become of a file that exists.
bool RunOpenFileDialog(FileRequest& request);
bool RunSaveFileDialog(FileRequest& request);

// The command window's text. An empty name is asked for; the name is left as the file's full path.
std::optional<std::string> LoadCommandWindowText(HWND window, std::string& fileName);
enum class TextSaved { Done, Cancelled, Failed };
TextSaved SaveCommandWindowText(HWND window, const std::string& text, std::string& fileName, bool saveAs);

}  // namespace terminal
