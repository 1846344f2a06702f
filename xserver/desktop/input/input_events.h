// The way of keyboard and mouse input into the core. There is no queue: each event is delivered
// before the Windows message that caused it returns.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// Whether the devices exist and clients are being served.
bool InputRunning();

// The time of the current message, but always later than the last time given.
Time NextEventTime();
uint32_t TimeSinceLastInputEvent();

void DeliverInputEvent(DeviceIntRec& device, const DeviceEvent& event);

// Answers a device procedure's On and Off.
void SwitchDevice(DeviceIntRec& device, DeviceRequest request);

}  // namespace xserver
