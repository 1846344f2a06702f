// The library's entry: the control classes are registered when the library is loaded, and never unregistered.
#include <windows.h>

#include "hostsession/dialog/base/control_classes.h"
#include "hostsession/dialog/standard/ctl3d.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    q7dlg::LoadCtl3d();
    q7dlg::RegisterControlClasses(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    q7dlg::ReleaseCtl3d();
  }
  return TRUE;
}
