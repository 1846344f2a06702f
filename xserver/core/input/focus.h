// The keyboard focus and its events.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// None while there is no keyboard.
Focus KeyboardFocus();

// `focusId` is a window, kNone or kPointerRoot.
Status SetInputFocus(ClientRec& client, DeviceIntRec& device, XID focusId, RevertTo revertTo, Time time);
void DoFocusEvents(Focus from, Focus to, NotifyMode mode);
// Moves the focus off a window that is no longer viewable.
void RevertFocusFrom(WindowRec& window);

void RegisterFocusRequests();

}  // namespace xserver
