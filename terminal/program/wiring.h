// Joins the layers of the terminal: each installs its hooks and its commands here.
#pragma once

namespace terminal {

// Before the settings are loaded; nothing may be read from them yet.
void InstallLayers();
// Gives the start of the program the layers above the shell: InstallLayers and automation.
void InstallProgram();

}  // namespace terminal
