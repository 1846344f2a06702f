// The input procedures of the core devices: they keep the key and button state and route each event
// to a grab, the focus or the window under the pointer.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

void ProcessKeyboardEvent(DeviceEvent event, DeviceIntRec& keyboard);
void ProcessPointerEvent(DeviceEvent event, DeviceIntRec& pointer);

// Raises an old event time to the server's clock, and the clock to the event's time.
void NoticeTime(DeviceEvent& event);
// The same, unless the event comes from the queue of a frozen device.
void NoticeEventTime(DeviceEvent& event);

// Propagates the event upwards from `window`, no further than `stopAt`. Gives the deliveries.
int DeliverDeviceEvents(WindowRec& window, DeviceEvent event, const GrabRec* grab, const WindowRec* stopAt);
void DeliverFocusedEvent(DeviceIntRec& keyboard, const DeviceEvent& event, WindowRec& window);
// Sends the event to the grab's client as an event of the grab window.
bool DeliverToGrabWindow(const GrabRec& grab, DeviceEvent event, Mask mask);

}  // namespace xserver
