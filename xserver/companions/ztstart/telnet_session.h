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

// The command of a login that ends once it has started: the host's shell runs it in the background, apart from the
// terminal that goes with the login and deaf to the hang-up that ends it.
std::string DetachedCommand(const std::string& command);
// What logs out of the host's shell.
inline constexpr char kLogOutLine[] = "exit";

}  // namespace ztstart
