// The host access file: one host on each line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xserver/core/transport/address.h"

namespace xserver {

struct HostLine {
  Transport transport;  // DECnet for "node::", otherwise TCP/IP
  std::string name;
  bool operator==(const HostLine&) const = default;
};

std::vector<HostLine> ParseHostFile(std::string_view text);

}  // namespace xserver
