// The X pointer is the Windows cursor: X cursors become monochrome Windows cursors, and Windows draws them.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

void InstallCursorProcedures(ScreenRec& screen);

// Shows the current X cursor; for WM_SETCURSOR and pointer motion.
void gdiSetCursor();

}  // namespace xserver
