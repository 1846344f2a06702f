// The commands that the core serves itself: setting and reading values, closing the session and passing a command on.
#pragma once

#include <span>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

void RegisterCoreCommands(Session& session);
void FillApplicationRecord(Session& session);
// Fills the callback table's entries that the core serves itself.
void InstallCoreCallbacks(Session& session);
// The parameters of a core command; an empty list for any other.
std::span<const ParamType> CommandParams(UINT command);
// True for the commands whose first word is the number of a setting.
bool NamesSetting(UINT command);

}  // namespace q7
