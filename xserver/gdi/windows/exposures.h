// Exposures have two sources: changes of the X window tree, and Windows asking for parts of its windows to be
// repainted. Both are cut to what no other Windows window covers.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Paints and reports what validation or ExposeUncovered has collected in the subtree.
void gdiHandleExposures(WindowRec& top);

// Adds a region, in root coordinates, to what the windows of the subtree will have exposed by HandleExposures.
void ExposeUncovered(WindowRec& top, const RegionRec& region);

// What Windows wants repainted of the window's Windows window, in root coordinates.
RegionRec PendingUpdate(const WindowRec& window);

}  // namespace xserver
