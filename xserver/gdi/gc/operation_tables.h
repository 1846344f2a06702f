// Decides, for each kind of figure, between GDI's own drawing and the exact scan converters.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// Sets the GC's operations. Where a width of 1 and of 0 are drawn alike, the GC's line width is changed to match.
void gdiChooseGCOps(GCRec& gc);
// The settings that the choice follows, which a settings page may change at any time, as one value.
uint8_t gdiOpsSettings();
// Lines of width 1 are drawn as thin lines; always so where GDI draws lines.
bool WidthOneIsThin();

}  // namespace xserver
