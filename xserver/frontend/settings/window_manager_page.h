// The page of the local window manager: when the page is left, the window manager is started or stopped as its
// switch now says, and one that runs with options that have changed is stopped, so that it comes back with them.
#pragma once

#include <windows.h>

namespace xserver {

void SelectWindowManagerPage(HWND pageWindow);
void CloseWindowManagerPage(int closeCode);
// True for the settings that this page acts on.
bool ApplyWindowManagerSetting(int setting);

}  // namespace xserver
