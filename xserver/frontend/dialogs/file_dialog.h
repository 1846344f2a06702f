// The dialog in which the user names a file to save pictures or text into.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/report/message.h"

namespace xserver {

// `path` holds the proposal and receives the choice. An existing file is replaced only when the user agrees.
bool BrowseForFileName(HWND owner, Message title, Message filter, const char* extension, std::string& path);
void InstallFileDialogs();

}  // namespace xserver
