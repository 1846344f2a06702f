// The key messages of the X windows, and the sharing of Alt and F10 between X and Windows.
#pragma once

#include <windows.h>

namespace xserver {

// For WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR.
LRESULT HandleKeyMessage(HWND hwnd, UINT message, WPARAM key, LPARAM lParam);

bool AltHeldInX();
// For when the keyboard comes back: the release of an Alt key may have gone to another program.
void ForgetHeldAlt();

// True, once, for the SC_KEYMENU that follows an F10 that went to X.
bool TakeMenuSuppression();

}  // namespace xserver
