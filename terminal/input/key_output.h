// Where the bytes of a key go: to the host, or into the display. The executor flushes them.
#pragma once

#include <string_view>

#include "terminal/input/executor.h"
#include "terminal/input/model/terminal_keys.h"

namespace terminal {

// Online, and not in block mode.
bool KeysGoToHost();

// False when the host channel refused it.
bool SendTypedCharacter(std::uint8_t character, Keystroke::Code code = Keystroke::Code::Plain);
bool TransmitKeyString(const KeyBytes& key);

bool SendFunctionKeyString(int index);
bool SendUserDefinedKey(int index);

}  // namespace terminal
