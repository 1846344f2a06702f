#include "hostsession/shell/ole/class_factory.h"

#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::ole {

STDMETHODIMP ShellClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  SessionDocument* document = state_.Document();
  if (!document) return E_UNEXPECTED;
  return document->QueryInterface(iid, out);
}

}  // namespace hostsession::ole
