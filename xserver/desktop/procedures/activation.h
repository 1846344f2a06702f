// What follows when the server, or one of its windows, becomes active or ceases to be.
#pragma once

#include <windows.h>

#include <optional>

#include "xserver/core/records/window.h"

namespace xserver {

// For WM_ACTIVATEAPP: the clipboard and the lock keys cross over here.
void OnApplicationActivation(HWND hwnd, bool active);
// For WM_ACTIVATE.
void OnActivation(HWND hwnd, WPARAM wParam, LPARAM lParam);
// For WM_MOUSEACTIVATE; none leaves the answer to Windows.
std::optional<LRESULT> OnMouseActivation(WindowRec& window);

// True, once, for the click that activated a window.
bool TakeActivationClick();

}  // namespace xserver
