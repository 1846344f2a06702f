// The input method's functions, bound at run time since not every Windows has them. Without all of
// them each operation does nothing.
#pragma once

#include <windows.h>

namespace xserver {

// Between the start and the end of a composition.
inline bool imeComposing = false;

bool LoadImeFunctions();
void UnloadImeFunctions();
bool ImeAvailable();

void EnableIme(bool enable);
// Gives the input method its default conversion window, once.
void SetImeConversionWindow(HWND hwnd);

// For the WM_IME messages.
LRESULT HandleImeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace xserver
