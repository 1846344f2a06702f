// Choosing and starting a socket library for each transport.
#pragma once

#include <optional>

#include "xserver/core/report/message.h"
#include "xserver/core/transport/address.h"

namespace xserver {

// Why the transport cannot be used on this machine; nothing when it can.
std::optional<Message> TransportUnavailable(Transport transport);

// Starts those of the transports that are available and not disabled. False when all are disabled.
bool InitTransports(unsigned transports = kAllTransports);
void CloseTransports(unsigned transports = kAllTransports);

}  // namespace xserver
