#include "xserver/companions/ztctrl/com_refresh.h"

#include <objbase.h>

#include <string>

#include "base/path.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/registry_object.h"

namespace ztctrl {

void ForgetUnusedComServers() { CoFreeUnusedLibraries(); }

bool RefreshRegistryObject(HINSTANCE instance) {
  const std::string path = base::JoinPath(base::FolderOf(win::ModulePath(instance)), kRegistryObjectServer);
  const win::Library server{LoadLibraryA(path.c_str())};
  const auto registerServer = win::FindExport<HRESULT WINAPI()>(server, "DllRegisterServer");
  return registerServer && SUCCEEDED(registerServer());
}

}  // namespace ztctrl
