// vFtpExt.dll as a COM server: one class, whose object is chosen by the interface asked for.
#include <windows.h>

#include <olectl.h>

#include <atomic>
#include <mutex>
#include <new>

#include "base/com/object.h"
#include "base/nlr/language.h"
#include "base/win/module.h"
#include "ftp/common/suite_modules.h"
#include "ftp/shellext/registration.h"
#include "ftp/shellext/root/root_folder.h"
#include "ftp/shellext/root/root_menus.h"
#include "ftp/shellext/root/site_columns.h"
#include "ftp/shellext/sessions.h"
#include "ftp/shellext/view/shell_view.h"
#include "ftp/shellext/view_records.h"

namespace ftp {
namespace {

// On first use, because loading other libraries is not safe while this one is being loaded.
void StartExtension() {
  static std::once_flag once;
  std::call_once(once, [] {
    nlr::InitLanguageResources(win::ThisModule(), "vftpe_");
    BindReportEvent(win::ThisModule());
  });
}

// No exception leaves the library: an object that cannot be allocated is E_OUTOFMEMORY.
template <class Making>
HRESULT Answer(Making making) noexcept {
  try {
    return making();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The balance of LockServer calls, apart from the live objects, so that an unbalanced unlock cannot
// make a live object count as gone.
std::atomic<long> lockCount;

// Hands out the namespace folder, the desktop icon's menu or the folder view, by the interface asked for.
class CFtpClassFactory final : public com::Object<IClassFactory> {
 public:
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Answer([&] {
      if (iid == IID_IContextMenu || iid == IID_IShellExtInit) return MakeNamespaceMenu()->QueryInterface(iid, out);
      if (iid == __uuidof(IFtpViewInit)) return com::Make<CFtpShellView>()->QueryInterface(iid, out);
      return com::Make<CFtpFolder>()->QueryInterface(iid, out);
    });
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    lockCount += lock ? 1 : -1;
    return S_OK;
  }
};

}  // namespace
}  // namespace ftp

// Loading the language library and starting COM wait for the first caller: neither may be done
// while the loader holds its lock, and the shell's threads have COM running already. An unload after
// the last object finds no session or view left, since their sinks and views count as live objects,
// and the lists are only freed. Were an object left, or the whole process ending, its engine may be
// unloaded already, and nothing is called.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* processEnding) {
  if (reason == DLL_PROCESS_ATTACH) ftp::RegisterViewWindowClass();
  if (reason == DLL_PROCESS_DETACH && !processEnding) {
    if (com::moduleReferences == 0) {
      ftp::DestroySessionLists();
      ftp::DestroyViewRecords();
      ftp::DestroySiteDetailCaches();
    }
    UnregisterClassA(ftp::kViewWindowClass, module);
    nlr::FreeLanguageResources();
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (classId != ftp::kNamespaceClassId) return E_FAIL;
  ftp::StartExtension();
  return ftp::Answer([&] { return com::Make<ftp::CFtpClassFactory>()->QueryInterface(iid, out); });
}

STDAPI DllCanUnloadNow() {
  ftp::CleanUpSessions();
  return com::moduleReferences == 0 && ftp::lockCount == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  ftp::StartExtension();
  return ftp::RegisterNamespace() ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() { return ftp::UnregisterNamespace() ? S_OK : SELFREG_E_CLASS; }
