// The scroll bars of a screen window that is smaller than the X screen.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"

namespace xserver {

// Shows, sets or removes the bars for the window's present size.
void FitScrollBars();
// For WM_HSCROLL and WM_VSCROLL.
void ScrollScreenWindow(UINT message, WPARAM wParam);

// Has every GC validated again for the subtree, whose place in its Windows window has changed.
void RenewSerialNumbers(WindowRec& top);

}  // namespace xserver
