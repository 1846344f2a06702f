// The key-map editor over the session's key map: the program's side of the editor's callbacks, its action chooser
// and the question about a linked key-map document.
#pragma once

namespace terminal {

// Runs the editor modally; the edited map becomes the session's on OK.
void RunKeyMapEditor();
void InstallKeyMapEditor();

}  // namespace terminal
