// Binds the setup commands of the menus to the terminal and display setup sheets.
#pragma once

namespace terminal {

void InstallSetupDialogs();

}  // namespace terminal
