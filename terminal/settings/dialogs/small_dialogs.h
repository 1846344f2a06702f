// The small setup dialogs: exit and save preferences, the DDE server, and the two that ask for a text of the
// connection.
#pragma once

namespace terminal {

void ShowPreferencesDialog();
void ShowDdeSetupDialog();
// Asks for the connection's password; false when the user cancelled or the connection refused it.
bool AskConnectionText();
// Asks for the host of the connection; true on OK.
bool ShowConnectionTextDialog();

}  // namespace terminal
