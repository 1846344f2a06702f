// Reparenting, and the save sets that rescue other clients' windows from a closing window manager.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

Status ReparentWindow(WindowRec& window, WindowRec& parent, int x, int y, ClientRec& client);

void AlterSaveSetForClient(ClientRec& client, WindowRec& window, SetMode mode);
void DeleteWindowFromAnySaveSet(WindowRec& window);
// Call it before the client's resources are freed.
void HandleSaveSet(ClientRec& client);

}  // namespace xserver
