// The desktop integration: Windows windows for X windows, the keyboard and mouse, and the clipboard.
#pragma once

namespace xserver {

// Fills the hooks through which the core and the graphics layers reach it.
void InstallDesktop();

}  // namespace xserver
