// XC-QUERY-SECURITY-1, by which a firewall proxy asks what policy the server follows before its client connects.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"

namespace xserver {

// When the server meets the policy in `data`, it tells the client to send another connection prefix.
bool AuthSecurityCheck(std::span<const uint8_t> data, ClientRec& client);

}  // namespace xserver
