// Saves into backing store what a Windows window, of this or another program, is about to cover of X windows.
#pragma once

#include <windows.h>

namespace xserver {

// Before Windows applies the change of position, size, stacking or visibility.
void gdiSaveCoveredAreas(HWND window, const WINDOWPOS& position);

}  // namespace xserver
