#include "hostsession/shell/program/registration.h"

#include <windows.h>

#include <oleauto.h>

#include "base/com/ptr.h"
#include "base/com/registration.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "hostsession/shell/automation/document.h"
#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::shell {
namespace {

const com::ClassRegistration kSessionClass{ole::kSessionClassId, "Vantorel Session", com::ServerKind::Local,
                                           "Vantorel.Session"};

}  // namespace

bool RegisterSessionServer() {
  if (!com::RegisterServerClass(kSessionClass)) return false;
  const std::wstring path = win::ToWide(win::ModulePath(nullptr));
  com::Ptr<ITypeLib> library;
  if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()))) return false;
  std::wstring file = path;
  return SUCCEEDED(RegisterTypeLib(library.Get(), file.data(), nullptr));
}

// The type library is made for the program's own width and registered under it.
constexpr SYSKIND kTypeLibrarySystem = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

bool UnregisterSessionServer() {
  const bool classGone = com::UnregisterServerClass(kSessionClass);
  const HRESULT removed =
      UnRegisterTypeLib(automation::kTypeLibraryId, automation::kTypeLibraryMajor, automation::kTypeLibraryMinor,
                        automation::kTypeLibraryLocale, kTypeLibrarySystem);
  return classGone && (SUCCEEDED(removed) || removed == TYPE_E_REGISTRYACCESS);
}

}  // namespace hostsession::shell
