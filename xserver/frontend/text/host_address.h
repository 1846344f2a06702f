// Telling a dotted IPv4 address from a host name, as the texts of client definitions give them.
#pragma once

#include <optional>
#include <string>

#include "xserver/core/report/message.h"

namespace xserver {

// Nothing when the text is an address of four dotted parts (a last part left empty counts as 0), else why not:
// HostAddressBadlyFormed or HostAddressOutOfRange. The text loses its blanks, tabs and line feeds at both ends.
std::optional<Message> CheckHostAddressText(std::string& text);

}  // namespace xserver
