// Makes the one X screen out of the Windows display.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Once, when the program starts: fills the core's table of graphics hooks.
void InstallGdi();

// For AddScreen, at every generation. The desktop integration then adds its window procedures, and calls
// gdiInitBackingStore.
bool gdiScreenInit(ScreenRec& screen);

}  // namespace xserver
