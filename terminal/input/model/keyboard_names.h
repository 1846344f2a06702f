// The names of the keyboard pictures that suit the machine: the terminal keyboard for the language of the Windows
// keyboard layout, and the PC keyboard of the layout, the Japanese keyboard types, or the system's keyboard driver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

// The keyboard type handed to the editor and the on-screen keyboard: Wyse, or any other terminal.
enum class KeyboardPictureType : int { Terminal = 5, Wyse = 6 };

// What the system says about its keyboard.
struct KeyboardFacts {
  std::uint32_t layout = 0;  // the layout's name read as a hexadecimal number
  int type = 0;              // 7 for a Japanese keyboard
  int subtype = 0;
  bool windows95 = false;
  std::string driver;  // the keyboard driver named in the system's profile
};

std::string TerminalKeyboardNameFor(KeyboardPictureType type, std::uint32_t layout);
std::string PcKeyboardNameFor(const KeyboardFacts& facts);

}  // namespace terminal
