// The lines that the command-history combo of a session remembers, kept for the session's lifetime.
#pragma once

#include <string>
#include <vector>

#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

std::vector<std::string>& CommandHistory(SessionId session);

}  // namespace q7dlg
