// Starts the settings of the running program, and makes their changes take effect.
#pragma once

namespace terminal {

// Installs the change handlers and the registry store, and loads the table with the defaults that suit the machine.
// Starting again changes nothing.
void StartSettings();

// Switches every feature, command and setting on again, except what the site defaults have locked.
void ClearRestrictions();

}  // namespace terminal
