// What the command-history combos of a session share, kept for the session's lifetime: the lines, and the command
// names that completion offers.
#pragma once

#include <string>
#include <vector>

#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

std::vector<std::string>& CommandHistory(SessionId session);

// The core's object prefix and its command names in the order it gives them; entry 0 is unused. Filled once.
struct CommandNames {
  bool filled = false;
  bool exhausted = false;  // the table could not be allocated: completion finds no names
  std::string prefix;
  std::vector<std::string> entries;
};
CommandNames& SessionCommandNames(SessionId session);

}  // namespace q7dlg
