// What other Windows windows leave visible of an X window, and the painting that Windows asks for.
//
// Exposures are cut to the visible part. A compositing desktop asks for no painting when the rest comes
// into view, so each window remembers what was withheld and invalidates it then.
#pragma once

#include <windows.h>

#include "base/win/handles.h"
#include "xserver/core/records/window.h"

namespace xserver {

// In root coordinates; null when it does not apply. The region lasts until the next call.
const RegionRec* gdiWin32ClipRegion(WindowRec& window);
// Registers the window area that the function above keeps.
void InitVisibility(ScreenRec& screen);

// Some Windows window has moved, appeared, gone or changed its place in the stack.
void NoteWindowsChanged();

// For WM_PAINT of a viewable window.
void PaintFromUpdateRegion(WindowRec& window);
// Whether every box of the second region lies at least partly inside the first.
bool RegionMeetsAllBoxes(const RegionRec& region, const RegionRec& boxes);

// Keeps a region, in client coordinates, until X and Windows agree again on where the window is.
void QueueDeferredInvalidate(HWND hwnd, win::Region region);
// Invalidates those regions, and what was withheld and is visible now.
void InvalidateDeferredRegions();
void DropDeferredRegions();

}  // namespace xserver
