// What the client starter needs of a remote X client definition to start it, taken from the definition as its file
// holds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xserver/companions/definitions/client_definition.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/ztstart/script/login_script.h"

namespace ztstart {

using xserver::definitions::StartMethod;

struct RemoteClientDefinition {
  std::string path;
  std::string description;
  std::string host;
  StartMethod method = StartMethod::Telnet;
  int responseTimeoutSeconds = 2;
  int receiveTimeoutSeconds = 10;
  bool neverCloseConnection = false;
  bool temporary = false;  // a copy made to be started, which is not needed once read
  std::vector<ScriptLine> script;
};

RemoteClientDefinition StartableCopy(xserver::definitions::ClientDefinition& definition);
// Nothing for a file that is no remote X client definition, or whose script is damaged.
std::optional<RemoteClientDefinition> ReadRemoteClientDefinition(const std::string& path);
std::string MethodName(StartMethod method);

}  // namespace ztstart
