#include "hostsession/shell/ole/message_filter.h"

namespace hostsession::ole {

STDMETHODIMP_(DWORD) ShellMessageFilter::MessagePending(HTASK, DWORD, DWORD) {
  core_.ProcessCommands(shell::ProcessMode::WhileWaiting);
  return core_.GetNumber(static_cast<int>(shell::Setting::CancelOutgoingCalls)) ? PENDINGMSG_CANCELCALL
                                                                                : PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace hostsession::ole
