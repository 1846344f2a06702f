// Hears the hosting web browser: a navigation back to the session's file registers the server again, and the
// browser's end closes every session shown in it.
#pragma once

#include <windows.h>

#include <exdisp.h>

#include "base/com/ptr.h"

namespace hostsession::document {

class AutomationDocument;

class BrowserEventSink : public IDispatch {
 public:
  explicit BrowserEventSink(AutomationDocument& document) : document_(document) {}
  virtual ~BrowserEventSink() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override;

  void SetTypeInfo(ITypeInfo* info) { typeInfo_ = info; }
  // Once per process, from the browser or from another session's notice.
  static void Quit(AutomationDocument& document);

 private:
  AutomationDocument& document_;
  ULONG references_ = 1;
  com::Ptr<ITypeInfo> typeInfo_;
};

}  // namespace hostsession::document
