// The on-screen keyboard: a tool window with a picture of the terminal's keyboard. A click on a key reaches the
// program as the key's command or as the character it types; Shift and Ctrl hold for the next character.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

namespace kmp {

// What the pointer is over, for the program's hint.
enum class PointerPlace : int {
  None = -1,  // it left the window
  ModifierKey = 0,
  CommandKey = 1,
  TypingKey = 2,   // a key of one character
  ShiftedKey = 3,  // a key of two characters, the upper one with Shift
  Border = 4,
  Caption = 5,
  SizeGrip = 6,    // the lower right corner of the border
  Background = 7,  // between the keys
};

struct KeyboardCallbacks {
  // A command with kCommand, or a character.
  void (*KeyClicked)(KeyCodeValue code);
  // The user moved or sized the window.
  void (*Placed)(const RECT& frame);
  // The user closed it.
  void (*Closed)();
  // The user chose the key-map editor from the keyboard's menu.
  void (*OpenEditor)();
  // The pointer came to another place of the window; the code is the key's, or 0.
  void (*PointerMoved)(PointerPlace place, KeyCodeValue code);
  // A key that has no function was clicked.
  void (*KeyWithoutFunction)();
  // Whether the keys are drawn flat, as the program's toolbar buttons are; asked at each painting.
  bool (*FlatLook)();
  // The user chose colours, labels or how modifiers hold from the keyboard's menu; the window already shows them.
  void (*ColorsChosen)(KeyboardColors colors);
  void (*LabelsChosen)(KeyLabels labels);
  void (*LatchChosen)(bool latch);
};

// The window's title and the items of its context menu.
struct KeyboardTexts {
  std::string title;
  std::string editorItem;  // opens the key-map editor
  std::array<std::string, kKeyboardColorsCount> colorItems;
  std::array<std::string, kKeyLabelsCount> labelItems;
  std::string latchItem;
};

inline constexpr char kKeyboardWindowClass[] = "KmpKeyboardWindow";

// Hidden at first; null when it cannot be made.
HWND CreateKeyboardWindow(HINSTANCE instance, const KeyboardCallbacks& callbacks, HWND owner,
                          const std::string& layoutName, const KeyboardTexts& texts);
void ShowKeyboardWindow(HWND window, bool show);
void SetKeyboardWindowColors(HWND window, KeyboardColors colors);
void SetKeyboardWindowLabels(HWND window, KeyLabels labels);
// While latched, a clicked Shift, Ctrl or Alt holds until it is clicked again; otherwise for the next key only.
void SetKeyboardWindowLatch(HWND window, bool latch);
void SetKeyboardWindowLayout(HWND window, const std::string& layoutName);
// The frame's size that shows the layout at its natural scale.
SIZE NaturalKeyboardWindowSize(HWND window);
void PlaceKeyboardWindow(HWND window, const RECT& frame);
// While held the window does not repaint.
void HoldKeyboardWindow(HWND window, bool hold);

}  // namespace kmp
