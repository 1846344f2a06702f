// What the desktop watch reports: the pointer outside the X windows, and other programs' windows.
#pragma once

#include <optional>

#include "xserver/desktop/procedures/window_messages.h"

namespace xserver {

// None for any other message.
std::optional<LRESULT> HandleWatchReport(const WindowMessage& message);

}  // namespace xserver
