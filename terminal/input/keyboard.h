// From the main window's key messages to the key map and the executor.
#pragma once

#include <windows.h>

#include <optional>

#include "terminal/input/model/key_code.h"

namespace terminal {

// Loads the key map and the mouse map, registers the commands of the keyboard, the mouse and the
// display, and connects the display window's clicks, the first time, after the settings are loaded;
// every call forgets a lone Ctrl key. True when the keyboard is ready.
bool InitKeyboard();
// At exit: lets the key map go, so that a later InitKeyboard starts afresh.
void EndKeyboard();

// For every message of the main window, before TranslateMessage. True when the key map took it.
// A key may leave a pending key, which the main loop runs with RunPendingKey.
bool PreTranslateKey(const MSG& message);
// WM_CHAR, and WM_IME_CHAR with both bytes of a double-byte character.
void TypeCharacter(WPARAM character);

// The key that a key-down message stands for; nothing for a modifier key.
std::optional<Key> KeyOfMessage(WPARAM virtualKey, LPARAM flags);

// Switches Caps Lock, Num Lock or Scroll Lock, and gives its earlier state.
bool SetToggleKeyState(int virtualKey, bool on);

}  // namespace terminal
