// A configuration that the server is to use may live only outside the user's own settings: set up for every user of
// the computer, or kept by another account. It is taken over into the user's settings, at once when it was made for
// this copy of the server, otherwise when the user agrees.
#pragma once

#include <windows.h>

namespace xserver {

// At start, once the options have chosen the configuration.
void CheckMissingConfiguration(HWND owner);

}  // namespace xserver
