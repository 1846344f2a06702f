// Opening a font by name: the walk along the font path, with its aliases and its last resorts.
#pragma once

#include <string_view>

#include "xserver/core/dispatch/client.h"
#include "xserver/fonts/record/font_status.h"

namespace xserver {

Status FontToXError(FontStatus status);

// Adds the font as the resource `id`. When the client has to wait for a font server, the result is Success and any
// error is sent later. The server client never waits in that way.
Status OpenFont(ClientRec& client, XID id, std::string_view name);

// Success, the error of the open, or BadFontFormat as a number when the opened font is not found under its id.
Status SetDefaultFont(std::string_view name);

// Set once a font was converted and installed but Windows does not list its face; clear while that is reported.
extern bool fontMissingFromWindowsTable;

}  // namespace xserver
