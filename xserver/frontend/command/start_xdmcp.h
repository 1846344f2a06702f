// The command that starts an XDMCP query, or switches XDMCP off.
#pragma once

#include <string>

#include "xserver/frontend/command/command_messages.h"

namespace xserver {

// A session needs the server to itself, so clients that are connected are closed by a reset.
// The broadcast at start waits a while for an answer, and gives up at once without TCP/IP.
void StartXdmcp(XdmcpQueryType type, const std::string& host, bool atStartup = false);

}  // namespace xserver
