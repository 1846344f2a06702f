// Active grabs of the pointer and the keyboard.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// `fromPassive`: the grab ends with the button or key that started it.
void ActivatePointerGrab(DeviceIntRec& pointer, const GrabRec& grab, TimeStamp time, bool fromPassive);
void DeactivatePointerGrab(DeviceIntRec& pointer);
void ActivateKeyboardGrab(DeviceIntRec& keyboard, const GrabRec& grab, TimeStamp time, bool fromPassive);
void DeactivateKeyboardGrab(DeviceIntRec& keyboard);

// For a closing client.
void ReleaseActiveGrabs(ClientRec& client);

// Whether the pointer can be confined to the window now; null can always.
bool CanConfineTo(const WindowRec* window);

void RegisterGrabRequests();

}  // namespace xserver
