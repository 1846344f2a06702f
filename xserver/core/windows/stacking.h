// The order of windows among their siblings.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

// The sibling that the window will lie above (null: the bottom), given that its outer box is to be
// `box`.
WindowRec* WhereDoIGoInTheStack(WindowRec& window, WindowRec* sibling, const BoxRec& box, StackMode mode);
void ApplyStackChange(WindowRec& window, WindowRec* nextSib, ValidateKind kind);
void CirculateWindow(WindowRec& parent, CirculateDirection direction, ClientRec& client);

}  // namespace xserver
