// The keyboard pictures that suit this machine's keyboard and the session's terminal.
#pragma once

#include <string>

#include "terminal/input/model/keyboard_names.h"

namespace terminal {

// Wyse for the Wyse terminals, else the other terminals' type.
KeyboardPictureType KeyboardType();
std::string GetTerminalKeyboardName(KeyboardPictureType type);
std::string GetPcKeyboardName();

}  // namespace terminal
