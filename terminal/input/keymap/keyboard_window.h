// The on-screen keyboard of the session: a picture of the terminal's keyboard whose keys run their commands or type
// their characters, placed under the main window unless the user has placed it.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

// Null when there is none.
HWND GetKeyboardWindow();
void ShowKeyboardWindow(bool show);
void SetKeyboardWindowLayout(const std::string& name);
// The keyboard's colours (0 its own, 1 the system's, 2 high contrast), the face of its labels (0 plain, 1 bold,
// 2 italic), and whether a clicked Shift, Ctrl or Alt holds until it is clicked again (non-zero) or for one key.
void SetKeyboardWindowColors(int value);
void SetKeyboardWindowFont(int value);
void SetKeyboardWindowOption(int value);
// A width or height of -1 takes the keyboard's natural size; an x or y of -1 centres it under the main window.
void PlaceKeyboardWindow(int x, int y, int width, int height);
// Holds it still while many settings change, and brings it up to date when released, its layout too while hidden.
void UpdateKeyboardWindow(bool hold);
// At the end of the session; false when there was none.
bool DestroyKeyboardWindow();

void InstallKeyboardWindow();

}  // namespace terminal
