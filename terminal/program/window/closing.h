// Ending the program: the questions that come first, and what is put away afterwards.
#pragma once

#include "terminal/common/command_id.h"

namespace terminal {

// The exit commands. Each asks what it has to, and then leaves a pending close for the main loop.
void RequestExit(CommandId command);

// For WM_CLOSE; tells whether the window may go now.
bool MayClose();
// For WM_QUERYENDSESSION.
bool MayEndSession();
// While the main window still exists.
void EndSession();

}  // namespace terminal
