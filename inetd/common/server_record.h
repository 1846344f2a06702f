// A server as the registry stores it.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "inetd/common/server_library.h"

namespace inetd {

// The names of a library's functions, in the stored order. A server has only those of its kind.
struct FunctionNames {
  std::string connection;
  std::string configure;
  std::string activityLog;
  std::string start;
  std::string stop;
  std::string statusView;
  std::string query;
  std::string showWindow;
  std::string hideWindow;
  std::string deleteWindow;
};

struct ServerRecord {
  uint32_t displayNameId = 0;
  std::string serviceName;
  Protocol protocol = Protocol::Tcp;
  ServerKind kind = ServerKind::Listener;
  uint16_t port = 0;  // Used when the system does not know the service's name.
  std::string libraryName;
  FunctionNames functions;
  uint32_t flags = 0;  // Kept for other programs; the daemon does not read it.
  bool stopped = true;
};

base::ByteVector EncodeServerRecord(const ServerRecord& record);
// Refuses a value of the wrong size, protocol or kind.
std::optional<ServerRecord> DecodeServerRecord(base::ByteSpan bytes);

// The full path of a server library: beside the suite, or in a system folder or on the PATH, but never in the current
// folder.
std::optional<std::string> FindServerLibrary(const std::string& name);

}  // namespace inetd
