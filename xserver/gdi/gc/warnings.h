// Notes in the log about drawing that this display cannot do exactly.
#pragma once

#include "xserver/core/records/drawable.h"
#include "xserver/core/report/message.h"

namespace xserver {

// Logs the message with the drawable's name and the detail, once for each client.
void gdiWarnOnce(DrawableRec& drawable, Message message, Insert detail);

}  // namespace xserver
