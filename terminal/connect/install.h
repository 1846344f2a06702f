// Joins connections and transfers to the emulator and the setting store.
#pragma once

namespace terminal {

// Once at start-up, when the settings have been loaded.
void InstallConnect();

}  // namespace terminal
