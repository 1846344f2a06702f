// Blocking TCP connections of the server's helper programs: to a Telnet host, or to the server's own display.
#pragma once

#include <winsock2.h>

#include <span>
#include <string>

#include "base/bytes.h"
#include "base/win/socket.h"

namespace tcp_stream {

// An IPv4 connection with Nagle's delay switched off; an empty socket when it failed.
win::Socket Connect(const std::string& host, const std::string& port);
bool SendAll(const win::Socket& connection, base::ByteSpan bytes);
// Fills the whole buffer; false when the peer closed first.
bool ReceiveAll(const win::Socket& connection, std::span<uint8_t> buffer);

}  // namespace tcp_stream
