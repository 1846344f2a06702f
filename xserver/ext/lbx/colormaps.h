// Colormap grabs: a proxy that holds a grab allocates colours itself and tells the server afterwards. Other clients
// that allocate in the colormap wait until the proxy gives the grab back; the proxy is asked to once.
#pragma once

#include "xserver/core/dispatch/client.h"

namespace xserver::lbx {

class LbxProxy;

bool LbxColormapInit();
// A proxy that ends gives back every grab, without the promise of a smart one.
void ReleaseProxyColormaps(const LbxProxy& proxy);

Status ProcLbxGrabCmap(ClientRec& client);
Status ProcLbxReleaseCmap(ClientRec& client);
Status ProcLbxAllocColor(ClientRec& client);
Status ProcLbxIncrementPixel(ClientRec& client);

}  // namespace xserver::lbx
