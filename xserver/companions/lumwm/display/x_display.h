// An X connection over TCP to a display of the local host, for the server's helper programs.
#pragma once

#include <memory>
#include <string>

#include "base/win/socket.h"
#include "xserver/companions/lumwm/wire/x_connection.h"

namespace lumwm {

struct XDisplay {
  win::Socket socket;
  XConnection x;
};

// Set up already; null when the display cannot be reached.
std::unique_ptr<XDisplay> OpenDisplay(const std::string& host, int number);

}  // namespace lumwm
