// The help of every window of the front end, through WinHelp, which reports a missing help file itself.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

// HELP_CONTENTS becomes HELP_FINDER. WinHelp's answer.
bool ShowHelp(HWND window, const std::string& helpFile, UINT command, ULONG_PTR data);

}  // namespace xserver
