// The compact drawing and image requests of a proxy: each is rebuilt as the core request it stands for, which then
// runs as the core runs it.
#pragma once

#include "xserver/core/dispatch/client.h"

namespace xserver::lbx {

Status ProcLbxPolyShape(ClientRec& client);
Status ProcLbxCopyArea(ClientRec& client);
Status ProcLbxText(ClientRec& client);
Status ProcLbxPutImage(ClientRec& client);
Status ProcLbxGetImage(ClientRec& client);
// Swaps the explicit ids that the cache bytes of a compact request announce.
Status SwapCompactIds(ClientRec& client);

}  // namespace xserver::lbx
