// The server as a selection owner: it answers X clients from what the bridge or the input method has
// stored on the root.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/window_requests.h"

namespace xserver {

// False when the selection is an X client's to convert.
bool ConvertSelectionHook(ClientRec& client, const ConvertSelectionReq& request);

}  // namespace xserver
