// The keys and mouse buttons of the test driver.
#pragma once

namespace testing {

// Windows' virtual-key codes; Key{'A'} and Key{'1'} are the letters and digits.
enum class Key {
  Backspace = 0x08,
  Tab = 0x09,
  Enter = 0x0D,
  Shift = 0x10,
  Control,
  Alt,
  Pause,
  CapsLock,
  Escape = 0x1B,
  Space = 0x20,
  PageUp,
  PageDown,
  End,
  Home,
  Left,
  Up,
  Right,
  Down,
  Insert = 0x2D,
  Delete,
  Numpad0 = 0x60,
  Numpad1,
  Numpad2,
  Numpad3,
  Numpad4,
  Numpad5,
  Numpad6,
  Numpad7,
  Numpad8,
  Numpad9,
  Multiply,
  Add,
  Subtract = 0x6D,
  Decimal,
  Divide,
  F1 = 0x70,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  NumLock = 0x90,
  ScrollLock,
  RightShift = 0xA1,
  RightControl = 0xA3,
  RightAlt = 0xA5,
};

enum class Button { Left, Middle, Right };

}  // namespace testing
