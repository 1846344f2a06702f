// Which events clients have selected on a window, and which do not propagate past it.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

Status EventSelectForWindow(WindowRec& window, ClientRec& client, Mask mask);
Mask EventMaskForClient(const WindowRec& window, const ClientRec& client);
// The delete function of the selections of clients other than the window's creator.
void OtherClientGone(WindowRec& window, XID id);

// Sets the do-not-propagate mask. Sets `checkOptional` when the window's optional record may no longer
// be needed, which the caller then checks.
Status EventSuppressForWindow(WindowRec& window, ClientRec& client, Mask mask, bool& checkOptional);
Mask DontPropagateMask(const WindowRec& window);
// The mask in the window's shared slot, which a window without an optional record goes by.
Mask SharedDontPropagateMask(const WindowRec& window);
void ResetDontPropagateMasks();

void RecalculateDeliverableEvents(WindowRec& window);

// For a window that is no longer viewable, or with `freeResources` one that is being destroyed.
void DeleteWindowFromAnyEvents(WindowRec& window, bool freeResources);

}  // namespace xserver
