// Gathers repeated scrolling of one strip, and copies that overwrite each other. A flushed batch leaves the same
// picture as its copies drawn in order.
#pragma once

#include "xserver/gdi/batching/pending_batch.h"

namespace xserver {

// Both are true when the request was taken.
bool BatchCopyArea(ClientRec& client, const CopyAreaReq& request, DrawableRec& source, DrawableRec& destination,
                   GCRec& gc);
bool BatchCopyPlane(ClientRec& client, const CopyPlaneReq& request, DrawableRec& source, DrawableRec& destination,
                    GCRec& gc);

// The copy list, at the end of a generation.
void FreeCopyList();

}  // namespace xserver
