// The terminal as a DDE server: the topics "System", "YCL" and "Settings" under the service name of the session's
// settings, with requests, pokes, hot links and bracketed command strings.
#pragma once

#include "terminal/automation/dde/dde_blocks.h"

namespace terminal::automation {

// Listens for initiates at the main window, which must exist.
void StartDdeServer();
// Ends every conversation of the server.
void DdeServerShutdown();

// While this program's own client broadcasts an initiate, the server keeps quiet.
void SetDdeClientInitiating(bool initiating);

// For the command language: the hot links on its result code and string variables.
bool DdeServerErrorCodeLinked();
void DdeServerAdviseErrorCode(int resultCode);
bool DdeServerHasVariableLink(int variable);
void DdeServerAdviseVariable(int variable, std::string_view text);

}  // namespace terminal::automation
