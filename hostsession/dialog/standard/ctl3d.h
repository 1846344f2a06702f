// The optional 3-D controls library: loaded at start-up only where the framework's own look is off, and passed
// through when it is there.
#pragma once

#include <windows.h>

namespace q7dlg {

void LoadCtl3d();
void ReleaseCtl3d();
bool Ctl3dLoaded();

}  // namespace q7dlg
