// GLX: X clients render with OpenGL, carried by WGL, one GL thread for each client.
#pragma once

namespace xserver {

void GlxExtensionInit();

}  // namespace xserver
