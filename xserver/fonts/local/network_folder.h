// Windows 95 reaches a network folder only once a drive letter is connected to its share.
#pragma once

#include <string>

namespace xserver {

// For a folder such as "\\server\share\fonts". True when opening its files is worth another try.
bool ReconnectNetworkFolder(const std::string& folder);

}  // namespace xserver
