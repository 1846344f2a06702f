// Starting a client definition file: a remote X client through the client starter, an XDMCP session through the
// server itself, or a session of the terminal emulator.
#pragma once

#include <string>

namespace xserver {

enum class DefinitionType : int { RemoteClient = 1, XdmcpSession = 2, TerminalSession = 3 };

// Reports what stops the start. A relative path is taken from the user directory.
bool StartDefinitionFile(const std::string& path);
// Whether a definition was started during this run.
bool DefinitionStarted();

}  // namespace xserver
