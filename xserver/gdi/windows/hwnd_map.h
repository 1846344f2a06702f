// Finds the X window that a Windows window shows.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"

namespace xserver {

void AddHwndResource(HWND hwnd, WindowRec& window);
void RemoveHwndResource(HWND hwnd, const WindowRec& window);
// At the end of a generation.
void ClearHwndResources();
void ClearHwndLookupCache();

// Null also when the handle is no longer a window, and while the root has no Windows window.
WindowRec* LookupWindowByHwnd(HWND hwnd);
WindowRec* LookupWindowByHwndNoCheck(HWND hwnd);

}  // namespace xserver
