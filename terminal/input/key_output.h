// Where the bytes of a key go: to the host, or into the display. The executor flushes them.
#pragma once

#include <string_view>

#include "terminal/input/executor.h"
#include "terminal/input/model/terminal_keys.h"

namespace terminal {

// Online, and not in block mode.
bool KeysGoToHost();

// A typed character goes to the host, or to the display when keys do not; false when the host channel refused it.
// It does not beep: a key string beeps when one of its bytes is refused.
bool SendOrEchoCharacter(std::uint8_t character, Keystroke::Code code = Keystroke::Code::Plain);
bool TransmitKeyString(const KeyBytes& key);

bool SendFunctionKeyString(int index);
bool SendUserDefinedKey(int index);

}  // namespace terminal
