// The server's entries on the system menus of its windows: client starter, settings, trace, help, About, reset and
// the picture commands. Choosing one hands it to the command window.
#pragma once

namespace xserver {

void InstallServerMenu();

}  // namespace xserver
