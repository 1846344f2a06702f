// The built-in commands of the application shell and of connections.
#pragma once

namespace terminal {

void InstallShellCommands();

}  // namespace terminal
