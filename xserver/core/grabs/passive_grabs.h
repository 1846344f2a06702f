// Key and button grabs that wait on a window for the press that activates them.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// Registers the grab under a new id of the client that `grab.resource` names. BadAccess when it
// overlaps another client's.
Status AddPassiveGrabToList(GrabRec grab);
// Takes what `minuend` covers out of its client's grabs on its window.
void DeletePassiveGrabFromList(const GrabRec& minuend);
// The delete function of passive grabs.
void DeletePassiveGrab(GrabRec& grab, XID id);
// A passive grab must not outlive the window that it confines the pointer to.
void DeletePassiveGrabsConfinedTo(const WindowRec& window);

// Activates the first grab that the press matches, on the way down to the focus or the pointer's
// window, leaving out the `checkFirst` outermost windows. True when it found one.
bool CheckDeviceGrabs(DeviceIntRec& device, const DeviceEvent& event, size_t checkFirst);

}  // namespace xserver
