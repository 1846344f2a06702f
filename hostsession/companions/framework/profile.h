// Profiles: the INI files in the user's folder from which a session record and the session's settings are read, and
// to which the settings are written back. A password is kept protected for the user, never in the clear.
#pragma once

#include <optional>
#include <string>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

// The user's folder of the framework, with a trailing backslash; made when missing.
std::string UserDirectory();
// The file of a profile: its name without folder or extension, "default" when empty.
std::string ProfilePath(std::string_view profile);

void ReadProfile(Session& session);
// One setting again as the profile stores it; false when the profile holds no value for it.
bool ReadProfileSetting(Session& session, uint32_t setting);
bool WriteProfileSettings(const Session& session);
bool StorePassword(const std::string& path, std::string_view password);

}  // namespace q7
