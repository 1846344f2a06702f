// Carries the minimizing and restoring of Windows windows into X, as unmapping and mapping. The
// windows of a group follow their leader.
#pragma once

#include "xserver/core/records/window.h"

namespace xserver {

void IconifyFromWin32(WindowRec& window);
void DeiconifyFromWin32(WindowRec& window);

// A client is mapping a window that is iconic.
void RestoreForMapping(WindowRec& window);

}  // namespace xserver
