// The functions of the commands: those of the keys, and the ones that have been registered.
#pragma once

#include "terminal/common/command_id.h"

namespace terminal {

// Registers the functions of the keyboard, the mouse and the display.
void InstallBuiltInFunctions();
// False when the command has no function, or its bytes could not be sent.
bool RunBuiltInFunction(CommandId id);
// Runs a command by the kind in its row: a string it transmits, a Wyse editing key, or its built-in function.
bool DispatchCommandKind(CommandId id);

}  // namespace terminal
