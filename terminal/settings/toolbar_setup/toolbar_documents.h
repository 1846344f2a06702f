// Opening toolbar documents into the session, and saving the toolbars being edited, all of them or one.
#pragma once

#include <windows.h>

#include "terminal/settings/toolbar_setup/toolbar_edits.h"

namespace terminal {

// True when a document was loaded; its toolbars join or replace the session's.
bool OpenToolbarsFile(HWND owner);
// Writes the toolbars as they are edited; the session keeps its own until they are applied.
bool SaveToolbarsFile(HWND owner, const ToolbarEdits& edits);

}  // namespace terminal
