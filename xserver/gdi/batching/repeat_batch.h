// Recognises a client that draws a figure with one GC and erases it with another, again and again, and draws only some
// turns of that cycle.
#pragma once

#include "xserver/gdi/batching/pending_batch.h"

namespace xserver {

// True when the request was taken.
bool BatchDrawRequest(ClientRec& client, const DrawRequest& request);

}  // namespace xserver
