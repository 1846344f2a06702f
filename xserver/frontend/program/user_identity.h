// Who runs the server, when its settings are kept per user: the user-identity library names the user and keeps
// whether the user wants the server's dialogs shown.
#pragma once

#include <string>

namespace xserver {

// False when start-up must stop: per-user settings are asked for and no user can be named.
bool EstablishUserIdentity(const std::string& userFromCommandLine);
// True when a user name is known.
bool IdentifyUser();
const std::string& IdentifiedUser();

bool GetDialogsShown();
// Asks the user first.
void SetDialogsShown(bool shown);

}  // namespace xserver
