// The DDE service "Vantorel X", through which Windows programs ask about X resources by their ids: the colormap and
// the visual of a window, and the plane mask of a graphics context.
#pragma once

namespace xserver {

// Reports an error when the DDE library cannot be started.
bool StartDdeServer();
void StopDdeServer();

}  // namespace xserver
