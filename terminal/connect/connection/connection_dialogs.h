// The terminal's own small dialogs around connections and the command window.
#pragma once

#include <windows.h>

#include <string>

#include "terminal/companions/vcomNGx/environment.h"

namespace terminal {

// Offers a new session instead.
void ShowAlreadyConnected();
// Asks whether changed connection settings go into the document that they are linked to, and does as told.
void SettleLinkedConnection(HWND owner);
bool AskSettingsFile(HWND owner, vcom::SettingsFileRequest& request);
void RunCommandWindowOptions(HWND commandWindow);

}  // namespace terminal
