// Recomputes clip lists after a change of the window tree. The windows that may be affected are marked first; their
// marks then collect what has become visible, for the screen's HandleExposures.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

void miMarkWindow(WindowRec& window);
// Marks what the window overlaps among `first` and the siblings below it; true when anything was marked.
bool miMarkOverlappedWindows(WindowRec& window, WindowRec* first, WindowRec** layerWindow);
void miMarkUnrealizedWindow(WindowRec& child, WindowRec& top, bool fromConfigure);
WindowRec* miGetLayerWindow(WindowRec& window);

// Shares out the space of the marked children from `child` on (all when it is null) and of their parent.
void miValidateTree(WindowRec& parent, WindowRec* child, ValidateKind kind);

}  // namespace xserver
