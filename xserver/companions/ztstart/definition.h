// A remote X client definition, as the client starter reads it from its file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xserver/companions/ztstart/script/login_script.h"

namespace ztstart {

enum class StartMethod : int { Rexec = 1, Rsh = 2, Rlogin = 4, Telnet = 8, PcxServer = 16, KerberizedTelnet = 264 };

struct RemoteClientDefinition {
  std::string path;
  std::string description;
  std::string host;
  StartMethod method = StartMethod::Telnet;
  int responseTimeoutSeconds = 2;
  int receiveTimeoutSeconds = 10;
  bool neverCloseConnection = false;
  std::vector<ScriptLine> script;
};

// Nothing for a file that is no type-1 definition of the current format, or whose script is damaged.
std::optional<RemoteClientDefinition> ReadRemoteClientDefinition(const std::string& path);
const char* MethodName(StartMethod method);

}  // namespace ztstart
