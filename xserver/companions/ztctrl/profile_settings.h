// The settings of a user who keeps settings of their own: a profile file of "Name=VALUE" lines is laid over a
// configuration when the user's server starts, and the configuration is written back into it when the server ends.
#pragma once

#include <string>

namespace ztctrl {

// True when the file was read; a setting that it does not name keeps its value.
bool LoadProfileSettings(const std::string& profileFile, const std::string& configuration);
// Every setting stored in the configuration except the secrets, which stay in this user's registry only.
bool SaveProfileSettings(const std::string& configuration, const std::string& profileFile);
// The text that the profile database keeps with the user: the user's own folder, made when it is missing. An empty
// text leaves the folder of the settings.
void UseProfileText(const std::string& text);

}  // namespace ztctrl
