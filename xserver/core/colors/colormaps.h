// The life of a colormap, and the events that tell windows about theirs.
#pragma once

#include <span>

#include "xserver/core/records/screen.h"

namespace xserver {

struct CreatedColormap {
  Status status;
  ColormapRec* colormap = nullptr;  // null on failure
};

// Clients are given by index here; 0 is the server. The new colormap is registered as a resource.
CreatedColormap CreateColormap(XID id, ScreenRec& screen, const VisualRec& visual, ColormapAlloc alloc, int client);
Status CopyColormapAndFree(XID newId, ColormapRec& source, int client);
// The delete function of colormaps.
void FreeColormap(ColormapRec& colormap, XID id);

bool IsMapInstalled(XID colormap, ScreenRec& screen);
// Send ColormapNotify to every window that uses the colormap.
void TellLostMap(ScreenRec& screen, XID colormap);
void TellGainedMap(ScreenRec& screen, XID colormap);

// Hands every cell in use to the screen.
void UpdateColors(ColormapRec& colormap);

void RegisterColorRequests();

}  // namespace xserver
