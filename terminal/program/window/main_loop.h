// The terminal's one loop: window messages, typed keys and the host's data, in turn.
#pragma once

namespace terminal {

// Gives the lower layers the steps of the loop, from which they build their own waits.
void InstallMainLoop();
// Until the main window is gone.
void RunMainLoop();

}  // namespace terminal
