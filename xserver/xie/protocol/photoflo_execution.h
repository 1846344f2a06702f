// The requests that act on whole photoflos: ExecutePhotoflo, DestroyPhotoflo, QueryPhotoflo, Await
// and Abort; and the start and stop of an execution.
#pragma once

#include <span>

#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

// Ends an execution: resumes the clients that await it and clears the active flag.
void StopFlo(FloDef& flo);

XStatus ProcDestroyPhotoflo(CoreClient& client, std::span<uint8_t> request);
XStatus ProcExecutePhotoflo(CoreClient& client, std::span<uint8_t> request);
XStatus ProcQueryPhotoflo(CoreClient& client, std::span<uint8_t> request);
XStatus ProcAwait(CoreClient& client, std::span<uint8_t> request);
XStatus ProcAbort(CoreClient& client, std::span<uint8_t> request);

}  // namespace xserver::xie
