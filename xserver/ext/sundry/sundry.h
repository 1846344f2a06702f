// MIT-SUNDRY-NONSTANDARD: reads and sets whether the server puts up with the protocol errors of old clients.
#pragma once

namespace xserver {

void MITMiscExtensionInit();

}  // namespace xserver
