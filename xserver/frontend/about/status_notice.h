// The small window that says what the server is waiting for, such as a display manager's answer.
#pragma once

#include <optional>

#include "xserver/core/report/message.h"

namespace xserver {

// Opens it with the text of the message, or brings the open one forward, or without text.
void ShowProgressNotice(std::optional<Message> message);
void CloseProgressNotice();
void InstallStatusNotice();

}  // namespace xserver
