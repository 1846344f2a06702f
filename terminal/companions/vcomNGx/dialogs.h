// The library's dialogs. Where one offers to connect, it does so itself and stays open when that fails.
#pragma once

#include "terminal/companions/vcomNGx/connection.h"

namespace terminal::vcom {

enum class SetupResult { Cancelled, Changed, Connected };

SetupResult RunSetupDialog(HWND owner, Connection& connection);

enum class DirectoryKind { Connections, Phone };
enum class DirectoryResult { Connected, NewSession, Cancelled };

struct DirectoryOptions {
  bool setupAllowed = true;
  bool newSessionAllowed = true;
};

// The chosen entry's settings are left in `connection`.
DirectoryResult RunDirectoryDialog(HWND owner, Connection& connection, DirectoryKind kind, DirectoryOptions options);

// The settings that modem requests take where their caller gives none; true when they were changed.
bool RunModemDialog(HWND owner);

// Shows the text of an error, unless it is none or the user's own cancel.
void ShowError(HWND owner, Error error);

}  // namespace terminal::vcom
