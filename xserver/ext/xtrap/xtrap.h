// DEC-XTRAP: recording and playback tools watch the requests and input of all clients.
#pragma once

namespace xserver {

void DEC_XTRAPInit();

}  // namespace xserver
