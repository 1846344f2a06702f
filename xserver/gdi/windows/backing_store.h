// Connects backing store to GDI, and to the fact that Windows windows cover X windows too.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Applies the backing-store settings. The screen's window procedures must be in place, since some are wrapped.
void gdiInitBackingStore(ScreenRec& screen);

}  // namespace xserver
