// The automation side of a document or view: an IDispatch with no members under the class's own
// dispatch interface id, and the run-time class that names each dynamically made view.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>
#include <optional>

#include "base/com/object.h"

namespace ftp {

class Document;
class View;

// One row each; the frame makes views through their row, and the row's interface id is the one
// that the class's dispatch object answers to.
struct RuntimeClass {
  const char* name;
  std::unique_ptr<View> (*create)(Document&);
  const IID* dispatchId;  // none: the class has no automation
};

// The members of a dispatch interface that has none: every name is unknown, every call finds no
// member. A COM object lists it among its interfaces.
struct EmptyDispatch : IDispatch {
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT names, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
};

}  // namespace ftp

__CRT_UUID_DECL(ftp::EmptyDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

namespace ftp {

class AutomationObject final : public com::Object<EmptyDispatch> {
 public:
  explicit AutomationObject(const IID& dispatchId) : dispatchId_(dispatchId) {}

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  IID dispatchId_;
};

// Held by the view that it stands for. Other processes may still hold the object when the view
// goes; they are then cut off.
class Automation {
 public:
  explicit Automation(const IID& dispatchId) : dispatchId_(dispatchId) {}
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;
  ~Automation();

  // The answer to WM_GETOBJECT: the dispatch object for the native object model, else nothing.
  std::optional<LRESULT> OnGetObject(WPARAM wParam, LPARAM lParam);

 private:
  IID dispatchId_;
  com::Ptr<AutomationObject> object_;
};

}  // namespace ftp
