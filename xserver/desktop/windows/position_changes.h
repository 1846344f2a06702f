// Carries the moves, sizes and restackings that Windows makes into X.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"

namespace xserver {

// For WM_WINDOWPOSCHANGING; the window may be null.
void BeforeWindowPosChange(WindowRec* window, WINDOWPOS& position);
void HandleWindowPosChanged(WindowRec& window, const WINDOWPOS& position);

// While Windows runs a move or size loop, clients are told nothing and painting waits.
void BeginMoveLoop();
// The window may be null.
void EndMoveLoop(WindowRec* window);

}  // namespace xserver
