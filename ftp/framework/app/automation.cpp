#include "ftp/framework/app/automation.h"

#include <oleacc.h>

namespace ftp {

STDMETHODIMP EmptyDispatch::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP EmptyDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP EmptyDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT names, LCID, DISPID* ids) {
  if (!ids) return E_POINTER;
  for (UINT at = 0; at < names; ++at) ids[at] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP EmptyDispatch::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

void* AutomationObject::FindInterface(REFIID iid) {
  if (iid == dispatchId_) return static_cast<IDispatch*>(this);
  return Object::FindInterface(iid);
}

Automation::~Automation() {
  if (object_) CoDisconnectObject(object_->Unknown(), 0);
}

std::optional<LRESULT> Automation::OnGetObject(WPARAM wParam, LPARAM lParam) {
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_NATIVEOM)) return std::nullopt;
  if (!object_) object_ = com::Make<AutomationObject>(dispatchId_);
  return LresultFromObject(IID_IDispatch, wParam, object_->Unknown());
}

}  // namespace ftp
