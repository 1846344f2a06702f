// The keyboard-language mode of Japanese editions of Windows, which switch the keyboard between the Latin and the
// Japanese layouts. The functions are optional in USER32; without them the mode is always 1.
#pragma once

namespace xserver {

// 0 to 3.
int GetKeyboardLanguageMode();
// The mode now in force, 3 when the system refused, -1 when the system has no such switch.
int SetKeyboardLanguageMode(int mode);

}  // namespace xserver
