// Finding help files, through the "LOCATE.INI" beside a module.
#pragma once

#include <windows.h>

#include <string>

namespace nlr {

// As a name: the module's own help file, in its help window "ref".
inline constexpr char kReferenceWindow[] = ">ref";

// The help folder that belongs to `folder`, or without one to the module's folder.
std::string LocateHelpFile(HMODULE module, const char* folder = nullptr);
// What LocateWinHelp gives to WinHelp; empty when there is nothing to open. Without a name, the
// module's own help file is meant.
std::string HelpFilePath(HMODULE module, const char* name);
bool LocateWinHelp(HMODULE module, HWND owner, const char* name, UINT command, ULONG_PTR data);

}  // namespace nlr
