// The settings viewer: lists the session's named settings, shows each one's values, limits and script form, and edits
// them on a copy of the session's record that OK applies and Cancel discards.
#pragma once

namespace terminal {

void ShowSettingsViewer();
// Binds the viewer to its command.
void InstallSettingsViewer();

}  // namespace terminal
