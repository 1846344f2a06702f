// EnterNotify and LeaveNotify, and what they share with the focus events.
#pragma once

#include <vector>

#include "xserver/core/input/device.h"

namespace xserver {

void DoEnterLeaveEvents(WindowRec& from, WindowRec& to, NotifyMode mode);

// The deepest window that is or contains both.
WindowRec* CommonAncestor(WindowRec& a, WindowRec& b);
// The windows from just below `ancestor` (from the root when it is null) down to `window`.
std::vector<WindowRec*> PathDownTo(const WindowRec* ancestor, WindowRec* window);

// The keys that are down, as far as `receiver` may know.
EventRec KeymapNotifyFor(ClientRec* receiver);

}  // namespace xserver
