// The on-screen keyboard: a tool window with a picture of the terminal's keyboard. A click on a key reaches the
// program as the key's command or as the character it types; Shift and Ctrl hold for the next character.
#pragma once

#include <windows.h>

#include <string>

#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

namespace kmp {

struct KeyboardCallbacks {
  // A command with kCommand, or a character.
  void (*KeyClicked)(KeyCodeValue code);
  // The user moved or sized the window.
  void (*Placed)(const RECT& frame);
  // The user closed it.
  void (*Closed)();
  // The user chose the key-map editor from the keyboard's menu.
  void (*OpenEditor)();
  // The pointer came to a key, or left the keys (0).
  void (*KeyHovered)(KeyCodeValue code);
};

inline constexpr char kKeyboardWindowClass[] = "KmpKeyboardWindow";

// Hidden at first; null when it cannot be made. `editorItem` is the text of the item of its context menu that opens
// the key-map editor.
HWND CreateKeyboardWindow(HINSTANCE instance, const KeyboardCallbacks& callbacks, HWND owner,
                          const std::string& layoutName, const std::string& title, const std::string& editorItem);
void ShowKeyboardWindow(HWND window, bool show);
void SetKeyboardWindowLayout(HWND window, const std::string& layoutName);
// The frame's size that shows the layout at its natural scale.
SIZE NaturalKeyboardWindowSize(HWND window);
void PlaceKeyboardWindow(HWND window, const RECT& frame);
// While held the window does not repaint.
void HoldKeyboardWindow(HWND window, bool hold);

}  // namespace kmp
