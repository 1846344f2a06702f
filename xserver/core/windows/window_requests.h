// The requests that create, change and query windows.
#pragma once

#include <optional>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/window_requests.h"

namespace xserver {

void RegisterWindowRequests();

// None for BadDrawable.
std::optional<GetGeometryReply> GetGeometry(ClientRec& client, XID drawable);

}  // namespace xserver
