// Asking for the local files of a transfer.
#pragma once

#include <string>
#include <vector>

namespace terminal {

// Asks for LocalFileName; with `keepName` it proposes one made from HostFileName. For sending, the user may type
// wildcards or several names, which are kept as typed, after their folder.
bool RunTransferDialog(bool send, bool keepName);

// The paths that a folder followed by typed names stands for. Neither the folder nor the name of a file that exists is
// ever split.
std::vector<std::string> SplitLocalNames(const std::string& text);

}  // namespace terminal
