// Start-up of the windows, events, devices, properties, GCs, cursors and colormaps.
#pragma once

namespace xserver {

// Registers their requests and the delete functions of their resource types, and forgets the last
// generation's selections, server grab and screen-saver settings. Call it after
// InitClientResources for the server client and before the screen is added.
void InitWindowSystem();

}  // namespace xserver
