// Starts a remote X client by logging in to its host over TELNET, playing the login script and sending the command
// with DISPLAY set to this server as the host reaches it.
#pragma once

#include <functional>
#include <string>

#include "xserver/companions/ztstart/definition.h"

namespace ztstart {

using Note = std::function<void(const std::string&)>;

// Blocks until the command has been sent, and with NeverCloseConnection until the host closes. The password is the
// response of the script's password line.
bool RunTelnetSession(const RemoteClientDefinition& definition, const std::string& password, int displayNumber,
                      const Note& note);

// "DISPLAY=ADDRESS:N; export DISPLAY; COMMAND"
std::string CommandWithDisplay(const std::string& command, const std::string& address, int displayNumber);

}  // namespace ztstart
