// Who runs the server, when its settings are kept per user: the user-identity library names the user and keeps
// whether the user wants the server's dialogs shown, and the profile database keeps the file of the user's settings,
// which is laid over the settings at start and written back at the end.
#pragma once

#include <string>

namespace xserver {

// False when start-up must stop: per-user settings are asked for and no user can be named.
bool EstablishUserIdentity(const std::string& userFromCommandLine);
// Writes the user's settings back into the profile file.
void EndUserIdentity();
// True when a user name is known.
bool IdentifyUser();
const std::string& IdentifiedUser();
// Empty unless the profile database named one.
const std::string& UserProfileFile();
// The text that the profile database keeps with the user; empty unless it named one.
const std::string& UserProfileText();

bool GetDialogsShown();
// Asks the user first.
void SetDialogsShown(bool shown);

}  // namespace xserver
