// What the settings library does once the server has registered its COM components: in-process servers of the old
// registrations are let go, and the settings object of ZTCTRL.DLL is registered for this installation as well.
#pragma once

#include <windows.h>

namespace ztctrl {

// Libraries that COM loaded and nobody uses any more are freed, so that the next creation follows the new registry.
void ForgetUnusedComServers();
// The "ZtRegistry Object" of the ZTCTRL.DLL in the folder of that module. True when it registered itself.
bool RefreshRegistryObject(HINSTANCE instance);

}  // namespace ztctrl
