// In desktop mode a pointer grab must see the mouse outside the X windows too, so it captures it.
#pragma once

#include "xserver/core/hooks/window_hooks.h"

namespace xserver {

void BeginGrabMode(GrabKind kind);
void EndGrabMode(GrabKind kind);

}  // namespace xserver
