// The library's own record of its ports.
#pragma once

#include <map>

#include "terminal/companions/vcomNGx/link.h"

namespace terminal::vcom {

struct Port {
  static constexpr size_t kReceiveSize = 64 * 1024;

  std::unique_ptr<Link> link;
  ConnectionSettings settings;
  bool attached = false;
  std::vector<char> received = std::vector<char>(kReceiveSize);
  std::string_view unread;   // the part of `received` that has not been consumed
  std::string echo;          // typed bytes that are yet to be "received"
  bool modemOnline = false;  // a modem on the line has reported a connection and passes data through
};

std::map<PortHandle, Port>& OpenPorts();
// Null when there is no such port.
Port* FindPort(PortHandle handle);
PortHandle AddPort(std::unique_ptr<Link> link, const ConnectionSettings& settings);

}  // namespace terminal::vcom
