// The screen's procedures for changes of the window tree and what they expose.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

void InstallTreeProcedures(ScreenRec& screen);

}  // namespace xserver
