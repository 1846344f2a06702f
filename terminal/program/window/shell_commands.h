// The built-in commands of the application shell and of connections.
#pragma once

namespace terminal {

void InstallShellCommands();
// A connection key pressed while host data were being processed, run once they are done.
void RunDeferredConnectionKey();

}  // namespace terminal
