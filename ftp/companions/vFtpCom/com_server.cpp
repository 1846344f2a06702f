// vFtpCom.dll as a COM server of two classes: the engine and the drop handler.
#include <olectl.h>

#include <algorithm>

#include "base/com/registration.h"
#include "ftp/companions/vFtpCom/engine_object.h"
#include "ftp/companions/vFtpCom/shell/drop_handler.h"

namespace {

constexpr com::ClassRegistration kClasses[] = {
    {ftp::kEngineClassId, "Vantorel FTP Engine", com::ServerKind::InProcess},
    {ftp::kDropHandlerClassId, "Vantorel FTP Drop Handler", com::ServerKind::InProcess},
};

}  // namespace

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (classId == ftp::kEngineClassId) return com::MakeClassFactory<ftp::Engine>()->QueryInterface(iid, out);
  if (classId == ftp::kDropHandlerClassId) return com::MakeClassFactory<ftp::DropHandler>()->QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return com::moduleReferences == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return std::ranges::all_of(kClasses, com::RegisterServerClass) ? S_OK : SELFREG_E_CLASS; }

STDAPI DllUnregisterServer() {
  return std::ranges::all_of(kClasses, com::UnregisterServerClass) ? S_OK : SELFREG_E_CLASS;
}
