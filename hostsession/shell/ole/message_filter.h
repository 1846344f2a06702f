// Keeps the core's commands moving while the shell waits in an outgoing COM call, and cancels the call when the
// session asks for that.
#pragma once

#include "base/com/object.h"
#include "hostsession/shell/core/core.h"

namespace hostsession::ole {

class ShellMessageFilter : public com::Object<IMessageFilter> {
 public:
  explicit ShellMessageFilter(shell::Core& core) : core_(core) {}

  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  // Cancels the call.
  STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
  STDMETHODIMP_(DWORD) MessagePending(HTASK, DWORD, DWORD) override;

 private:
  shell::Core& core_;
};

}  // namespace hostsession::ole
