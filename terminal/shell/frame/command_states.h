// How menu items and toolbar buttons show their commands, and how they run them.
#pragma once

#include <vector>

#include "base/bytes.h"
#include "terminal/companions/vcomNGx/port.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

// Whether the command may run and would do something now.
bool IsCommandOffered(CommandId id);
bool IsCommandChecked(CommandId id);

// Runs what the user has clicked; in help mode, shows the help on its name instead.
void RunChosenAction(const KeyAction& action, const std::string& name);

// In the order of the commands Connection1 and so on.
std::vector<vcom::PortHandle> SuspendedPorts();

// Greys the system menu's Close item while the program may not end.
void UpdateSystemMenuClose();
bool MayCloseNow();

}  // namespace terminal
