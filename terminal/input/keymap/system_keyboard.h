// The keyboard pictures that suit this machine's keyboard and the session's terminal.
#pragma once

#include <string>

#include "terminal/input/model/keyboard_names.h"

namespace terminal {

// Wyse for the Wyse terminals, else the other terminals' type.
KeyboardPictureType KeyboardType();
std::string GetTerminalKeyboardName(KeyboardPictureType type);
std::string GetPcKeyboardName();
// The terminal keyboard of the session: the Wyse one for the Wyse terminals, else the VT one that the settings name.
std::string SessionTerminalKeyboardName();

}  // namespace terminal
