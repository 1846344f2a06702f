#include "ftp/dialogs/library_application.h"

#include <mutex>

#include "base/com/object.h"
#include "base/nlr/language.h"
#include "base/win/module.h"
#include "ftp/common/suite_modules.h"

namespace ftp {
namespace {

// Made when the library is loaded, destroyed when it is unloaded.
CDialogsApplication theLibrary;
std::once_flag started;

// The COM classes of the library: the dialogs are reached through its named exports, so it serves
// none, and every class id asked for is unknown.
constexpr std::span<const ClassFactoryEntry> kClassFactories{};

}  // namespace

CDialogsApplication& TheLibrary() { return theLibrary; }

// The resources of every dialog come from the language library when one was loaded, else from this one.
bool CDialogsApplication::InitInstance() {
  std::call_once(started, [this] {
    RegisterClassFactories();
    nlr::InitLanguageResources(win::ThisModule(), "vftpl_");
    BindReportEventForModule(win::ThisModule());
    started_ = true;
  });
  return true;
}

void CDialogsApplication::RegisterClassFactories() { registered_ = kClassFactories; }

HRESULT CDialogsApplication::GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const auto& entry : registered_)
    if (*entry.clsid == clsid) return entry.getFactory(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CDialogsApplication::CanUnloadNow() const { return com::moduleReferences == 0 ? S_OK : S_FALSE; }

int CDialogsApplication::ExitInstance() {
  if (started_) nlr::FreeLanguageResources();
  return 0;
}

}  // namespace ftp
