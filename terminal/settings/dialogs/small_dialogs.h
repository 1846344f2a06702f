// The small setup dialogs: exit and save preferences, and the DDE server.
#pragma once

namespace terminal {

void ShowPreferencesDialog();
void ShowDdeSetupDialog();

}  // namespace terminal
