// The X server's main procedure.
#pragma once

namespace xserver {

// Loads the settings, and takes from them the user's permissions and the transports that are disabled.
void LoadConnectionSettings();

// Runs one generation after another until the end is asked for. The transports must be up, and the hook tables filled.
// Gives the program's exit code: 1 after an orderly end, 0 when the server could not start.
int ServerMain();

}  // namespace xserver
