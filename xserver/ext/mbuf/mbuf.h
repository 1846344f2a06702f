// The Multi-Buffering extension: image buffers of a window, drawn off screen and shown at once.
#pragma once

namespace xserver {

void MultibufferExtensionInit();

}  // namespace xserver
