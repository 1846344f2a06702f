// X windows that stand for windows of other programs, so that clients can be embedded in those.
#pragma once

#include <windows.h>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/window.h"

namespace xserver {

// Makes and maps an X window for the outside window and for each of its parents; the innermost gets
// the id. BadWindow for a handle that is no window.
Status CreateWindowsForHwndChain(XID id, ClientRec& client, HWND outside);

// For the screen's CreateWindow: true when the new window is one of those.
bool AdoptOutsideWindow(WindowRec& window);

// The top-level outside window has gone: closes the clients inside it and frees its X windows.
void ReleaseOutsideChain(HWND topLevel);
void ForgetOutsideChains();

}  // namespace xserver
