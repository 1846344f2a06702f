// OLE drag and drop of the terminal: text dropped on the display goes to the host like pasted text, files dropped on
// the window open as settings documents, and the selected text can be dragged out.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace terminal::automation {

void RegisterDropTargets(HWND display, HWND main);
void RevokeDropTargets(HWND display, HWND main);

// True when the drag went anywhere; false for a click on the selection, whose caller then cancels it.
bool StartDragDrop();

// A shortcut's target; nothing for a name that is no shortcut or cannot be resolved.
std::optional<std::string> ResolveDroppedName(const std::string& name);

}  // namespace terminal::automation
