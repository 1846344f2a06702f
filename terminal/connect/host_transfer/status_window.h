// The window that shows a transfer with the built-in protocol. Each of its lines is a view of a status setting.
#pragma once

#include <string>

#include "terminal/common/settings/settings.h"

namespace terminal {

// Does nothing while QuietStatus is on.
void ShowTransferStatusWindow();
void CloseTransferStatusWindow();
// Offers to stop without waiting for the host.
void EnableTransferCancelButton();
// Redraws what shows the setting, if the window is open.
void ShowTransferStatusItem(SettingId id);

std::string TransferProtocolName(TransferProtocol protocol);

}  // namespace terminal
