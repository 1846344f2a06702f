// Starting a remote X client with REXEC or RSH, which carry the user and the command in their first message, or with
// RLOGIN, which logs in as TELNET does and is then given the login script's lines.
#pragma once

#include <string>

#include "xserver/companions/ztstart/definition.h"
#include "xserver/companions/ztstart/telnet_session.h"

namespace ztstart {

inline constexpr int kRexecPort = 512;
inline constexpr int kRloginPort = 513;
inline constexpr int kRshPort = 514;

// Blocks until the host has answered the request, and with NeverCloseConnection until it closes.
bool RunRemoteExecution(const RemoteClientDefinition& definition, const std::string& password, int displayNumber,
                        const Note& note);

}  // namespace ztstart
