// Listing the fonts of the whole path that match a pattern. Both functions send the replies, now or when the font
// servers have answered; neither sends an error.
#pragma once

#include <string_view>

#include "xserver/core/dispatch/client.h"

namespace xserver {

void ListFonts(ClientRec& client, std::string_view pattern, size_t maxNames);
void StartListFontsWithInfo(ClientRec& client, std::string_view pattern, size_t maxNames);

}  // namespace xserver
