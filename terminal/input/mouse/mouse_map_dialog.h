// The mouse map's editor: a picture of the mouse on which the user picks a button, toggles for the modifiers and the
// double click, and the action chooser. Changes wait in the pending list until OK.
#pragma once

#include <windows.h>

namespace terminal {

// Nothing happens when the system has no mouse.
void ShowMouseMapDialog();
void InstallMouseMapDialog();

}  // namespace terminal
