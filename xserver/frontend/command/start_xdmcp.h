// The command that starts an XDMCP query, or switches XDMCP off.
#pragma once

#include <string>

#include "xserver/frontend/command/command_messages.h"

namespace xserver {

// A session needs the server to itself, so clients that are connected are closed by a reset.
void StartXdmcp(XdmcpQueryType type, const std::string& host);

}  // namespace xserver
