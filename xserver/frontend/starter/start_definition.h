// Starting a client definition file: a remote X client through the client starter, an XDMCP session through the
// server itself, or a session of the terminal emulator.
#pragma once

#include <string>

namespace xserver {

// Reports what stops the start. A relative path is taken from the user directory.
bool StartDefinitionFile(const std::string& path);
// Whether a definition was started during this run.
bool DefinitionStarted();
// At the start of the server: the start methods that the transports allow are known, and the temporary copies of
// definitions that an earlier run left behind are gone.
void PrepareDefinitions();

}  // namespace xserver
