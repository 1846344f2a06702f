// The class object of the session's document: every request yields the one document of the session.
#pragma once

#include "base/com/object.h"

namespace hostsession::ole {

class OleState;

class ShellClassFactory : public com::Object<IClassFactory> {
 public:
  explicit ShellClassFactory(const OleState& state) : state_(state) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  // The document is the state's; the factory holds no reference to it.
  const OleState& state_;
};

}  // namespace hostsession::ole
