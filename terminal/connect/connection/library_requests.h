// What the communications library asks of the terminal, in window messages, while it connects and shows its dialogs.
#pragma once

#include <windows.h>

#include <optional>

#include "base/scope_guard.h"

namespace terminal {

// For the main window's procedure; nothing when the message is not the library's.
std::optional<LRESULT> HandleConnectionRequest(UINT message, WPARAM wParam, LPARAM lParam);

// While the user chooses a connection, its settings document is loaded even during start-up.
[[nodiscard]] base::ScopedValue<bool> NoteConnectionDialogOpen();

}  // namespace terminal
