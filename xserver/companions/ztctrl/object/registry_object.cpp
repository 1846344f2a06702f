#include "xserver/companions/ztctrl/registry_object.h"

#include <olectl.h>

#include "base/com/object.h"
#include "base/com/registration.h"
#include "base/text.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace ztctrl {
namespace {

constexpr com::ClassRegistration kRegistration{kRegistryObjectClass, kRegistryObjectName, com::ServerKind::InProcess};

class RegistryObject final : public com::Object<IZtRegistry> {
 public:
  STDMETHODIMP GetProductName(char* name) override {
    if (!name) return E_POINTER;
    base::CopyText({name, kProductNameSize}, "Vantorel X");
    return S_OK;
  }

  STDMETHODIMP GetNumeric(LONG id, LONG* value) override {
    if (!value) return E_POINTER;
    *value = ztctrl::GetNumeric(Setting(id));
    return FindSetting(Setting(id)) ? S_OK : E_INVALIDARG;
  }

  STDMETHODIMP SetNumeric(LONG id, LONG value) override {
    if (!FindSetting(Setting(id))) return E_INVALIDARG;
    return ztctrl::SetNumeric(Setting(id), value) ? S_OK : E_FAIL;
  }

  STDMETHODIMP GetString(LONG id, char* text) override {
    if (!text) return E_POINTER;
    base::CopyText({text, kSettingTextSize}, ztctrl::GetString(StringSetting(id)));
    return FindSetting(StringSetting(id)) ? S_OK : E_INVALIDARG;
  }

  STDMETHODIMP SetString(LONG id, const char* text) override {
    if (!text || !FindSetting(StringSetting(id))) return E_INVALIDARG;
    return ztctrl::SetString(StringSetting(id), text) ? S_OK : E_FAIL;
  }
};

}  // namespace
}  // namespace ztctrl

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != ztctrl::kRegistryObjectClass) return CLASS_E_CLASSNOTAVAILABLE;
  return com::MakeClassFactory<ztctrl::RegistryObject>()->QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() { return com::moduleReferences == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return com::RegisterServerClass(ztctrl::kRegistration) ? S_OK : SELFREG_E_CLASS; }

STDAPI DllUnregisterServer() { return com::UnregisterServerClass(ztctrl::kRegistration) ? S_OK : SELFREG_E_CLASS; }
