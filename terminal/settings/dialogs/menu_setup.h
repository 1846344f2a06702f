// The menu customisation dialog: the menu bar and the context menu edited as trees beside every command.
#pragma once

namespace terminal {

void ShowMenuTreeDialog();
void InstallMenuSetup();

}  // namespace terminal
