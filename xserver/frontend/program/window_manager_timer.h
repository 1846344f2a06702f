// The local window manager started a second after it was asked for: when a window manager has just ended, or when the
// first client of an XDMCP session has connected.
#pragma once

namespace xserver {

// True when the timer runs, also when it ran already.
bool StartWindowManagerTimer();
void InstallWindowManagerTimer();

}  // namespace xserver
