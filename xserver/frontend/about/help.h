// The help of every window of the front end. No help file ships with the server, so a missing one is said plainly.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

// HELP_CONTENTS becomes HELP_FINDER. False when the file is missing or WinHelp failed.
bool ShowHelp(HWND window, const std::string& helpFile, UINT command, ULONG_PTR data);

}  // namespace xserver
