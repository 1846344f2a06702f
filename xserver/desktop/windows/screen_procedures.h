// The screen's procedures for windows, which carry each change of the X window tree into Windows.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

void InstallWindowProcedures(ScreenRec& screen);

}  // namespace xserver
