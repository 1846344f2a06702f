// Synchronous grabs: frozen devices, the queue of their events, and its replay.
#pragma once

#include "xserver/core/input/device.h"

namespace xserver {

// Whether queued events are being played, and the time of the one being played.
bool PlayingEvents();
TimeStamp ReplayTime();

// The input procedure of a frozen device.
void EnqueueEvent(DeviceEvent event, DeviceIntRec& device);

// Freezes and thaws the devices as the grab just activated on `device` asks.
void CheckGrabForSyncs(DeviceIntRec& device, GrabMode thisMode, GrabMode otherMode);
// Freezes what was waiting for an event of the grabbed device to be delivered.
void FreezeAfterDelivery(DeviceIntRec& device, const DeviceEvent& event);
// Brings each device's input procedure in line with its state, and plays what has thawed.
void ComputeFreezes();

// What AllowEvents does; NotGrabbed replays the event that froze the device.
void AllowSome(ClientRec& client, TimeStamp time, DeviceIntRec& device, SyncState newState);

void ForgetQueuedEvents();

}  // namespace xserver
