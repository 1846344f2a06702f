// The messages that concern the server as a whole. The screen window and the backdrop receive them.
#pragma once

#include <optional>

#include "xserver/desktop/procedures/window_messages.h"

namespace xserver {

// None for a message that is handled as for any other window.
std::optional<LRESULT> HandleServerMessage(const WindowMessage& message);

}  // namespace xserver
