// The colours that a new colormap starts with: all of them for a static visual, and on a palette display the static
// colours of Windows.
#pragma once

#include "xserver/core/records/colormap.h"

namespace xserver {

void FillInitialColors(ColormapRec& colormap);

// While this is set, colours are the display's own and must not be adjusted to the visual.
inline bool presettingStaticCells = false;

}  // namespace xserver
