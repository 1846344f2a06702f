// The way of keyboard and mouse input into the core. There is no queue: one pending slot holds at most one
// record, and storing it delivers it at once, so each event reaches X before the Windows message that caused it
// returns.
#pragma once

#include <cstdint>

#include "xserver/core/input/device.h"

namespace xserver {

// One keyboard or pointer event on its way to its device.
struct InputEventRecord {
  enum Kind : uint32_t { Pointer = 1, Keyboard = 2, Press = 4 };
  // The codes of a pointer record are the Windows button flags.
  static constexpr uint32_t kMotion = 0;

  uint32_t kind = Pointer;
  uint32_t code = kMotion;  // a key number, or a pointer code
  Time time = 0;
  int32_t x = 0;  // root coordinates; the events carry 16 bits
  int32_t y = 0;

  bool IsKeyboard() const { return (kind & Keyboard) != 0; }
  bool IsPress() const { return (kind & Press) != 0; }
};

// Whether the devices exist and clients are being served.
bool InputRunning();

// The time of the current message, but always later than the last time given.
Time NextEventTime();
uint32_t TimeSinceLastInputEvent();
// Every key may be a modifier.
bool LegalModifier(KeyCode key, DeviceIntRec& device);

// Stores the record unless the slot is full, when it is dropped, and delivers what the slot holds. Gives whether the
// slot was full.
bool EnqueueInputEvent(const InputEventRecord& record);
// Takes the record out of the slot; false when it is empty.
bool DequeueInputEvent(InputEventRecord& record);
// Delivers the pending record, for as long as the slot is refilled.
int ProcessInputEvents();

// Answers a device procedure's On and Off.
void SwitchDevice(DeviceIntRec& device, DeviceRequest request);

}  // namespace xserver
