// A server generation: everything that a reset tears down and builds anew.
#pragma once

namespace xserver {

// Before the first generation and after the last.
void InitServer();
void FreeServer();

// Builds the resources, the screen, the extensions, the root window, the devices and the fonts. Failures are fatal.
void StartGeneration();
// The clients must have been closed.
void EndGeneration();

// Describes the screen and the keyboard, with the current vendor text, for the clients that connect from now on.
// False, with no block left, when memory is short.
bool CreateConnectionBlock();

}  // namespace xserver
