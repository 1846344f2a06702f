// Notices an X window manager, which one it is and when it leaves. While one runs, Windows steps
// aside; the server's own gives way to another that asks.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

// For each generation: before the screen is made, and once the root has its Windows window.
void InitWindowManagerResources();
void BeginWithoutWindowManager();

// Call it when an event mask on the root has changed.
void DetectWindowManager();
// Both refine the kind of a manager that has been detected.
void RecogniseManagerByName(std::string_view name);
void RecogniseManagerByRootProperty(Atom name);

// True when the local window manager has been told to end, and the client's selection waits for that.
bool DeferRedirectSelection(ClientRec& client, Mask mask);

// Unless X window managers are admitted, the server itself holds the root's redirection and offers
// icon sizes. That fails while one runs.
bool SetRootIconSizeHints(bool admitManagers);

}  // namespace xserver
