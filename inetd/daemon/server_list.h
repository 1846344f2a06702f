// The configured servers, from the registry.
#pragma once

#include <vector>

#include "inetd/common/server_record.h"

namespace inetd {

struct ConfiguredServer {
  ServerRecord record;
  std::string displayName;
  bool automatic;
};

// The servers that are enabled and whose library is there. An empty list is first given the default records.
std::vector<ConfiguredServer> LoadServerList();

bool StoreStartType(const std::string& displayName, bool automatic);

}  // namespace inetd
