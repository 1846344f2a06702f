/*
 * Delivers keyboard and pointer records to the core's devices within the call that stores them.
 * EnqueueInputEvent fills the pending slot; ProcessInputEvents empties it, turns the record into a
 * DeviceEvent and hands that to the device's processInputProc. Callers check InputRunning first,
 * since delivery dereferences the devices untested, and take the record's time from NextEventTime,
 * which keeps the times rising.
 */
#include "xserver/desktop/input/input_events.h"

#include <windows.h>

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/windows/screen_saver.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/rules/three_button_emulation.h"

namespace xserver {
namespace {

std::optional<Time> lastTimeGiven;
std::optional<InputEventRecord> pendingRecord;

uint8_t ButtonOf(uint32_t code) {
  if (code == static_cast<uint32_t>(MouseButton::Left)) return 1;
  return code == static_cast<uint32_t>(MouseButton::Middle) ? 2 : 3;
}

void DeliverKey(const InputEventRecord& record, DeviceEvent event) {
  DeviceIntRec& keyboard = *inputInfo.keyboard;
  event.type = record.IsPress() ? EventType::KeyPress : EventType::KeyRelease;
  // Adds the offset that WindowsKeyboard::Deliver took off, so the event carries the key code it
  // was given.
  event.detail = static_cast<uint8_t>(record.code + keyboardState.tables.keyCodeOffset);
  keyboard.processInputProc(event, keyboard);
}

void DeliverPointer(const InputEventRecord& record, DeviceEvent event) {
  DeviceIntRec& pointer = *inputInfo.pointer;
  if (record.code == InputEventRecord::kMotion) {
    event.type = EventType::MotionNotify;
  } else {
    // While the pointer is frozen its press may still wait in the queue, and the release belongs with it.
    if (!record.IsPress() && pointer.button->buttonsDown == 0 && !pointer.sync.frozen) return;
    event.type = record.IsPress() ? EventType::ButtonPress : EventType::ButtonRelease;
    event.detail = ButtonOf(record.code);
  }
  pointer.processInputProc(event, pointer);
}

}  // namespace

// While a new keyboard map loads, the keyboard has no keys; a message box of the loader must not reach it.
bool InputRunning() {
  return dispatchState.serverRunning && sprite.window && inputInfo.keyboard && inputInfo.keyboard->key &&
         inputInfo.pointer;
}

Time NextEventTime() {
  constexpr int32_t kLongestLead = 60'000;  // more than this, and the clock has wrapped since
  const Time now = GetTickCount();
  const auto sent = static_cast<Time>(GetMessageTime());
  // The message's time counts only if it lies before the present tick count; otherwise the tick
  // count is used. If the last time given was 5000 and this message also says 5000, the result is
  // 5001, and 5002 for another one with that time.
  const Time time = MillisBetween(sent, now) > 0 ? sent : now;
  const bool lastIsRecent = lastTimeGiven && MillisBetween(now, *lastTimeGiven) < kLongestLead;
  lastTimeGiven = lastIsRecent && MillisBetween(*lastTimeGiven, time) <= 0 ? *lastTimeGiven + 1 : time;
  return *lastTimeGiven;
}

uint32_t TimeSinceLastInputEvent() {
  // A last event time ahead of the clock, which NextEventTime can give by adding 1, counts as 0
  // instead of wrapping to a huge unsigned number.
  return static_cast<uint32_t>(std::max(MillisBetween(lastDeviceEventTime, GetTimeInMillis()), 0));
}

bool EnqueueInputEvent(const InputEventRecord& record) {
  const bool wasFull = pendingRecord.has_value();
  if (!wasFull) pendingRecord = record;
  ProcessInputEvents();
  return wasFull;
}

bool DequeueInputEvent(InputEventRecord& record) {
  if (!pendingRecord) return false;
  // The slot is emptied before delivery, so a record stored while this one is being delivered
  // finds room and is delivered inside that nested call.
  record = *std::exchange(pendingRecord, std::nullopt);
  return true;
}

int ProcessInputEvents() {
  for (InputEventRecord record; DequeueInputEvent(record);) {
    if (screenSaver.on) SaveScreens(SaverAction::Off);
    lastDeviceEventTime = record.time;
    const DeviceEvent event{
        .time = record.time, .rootX = static_cast<int16_t>(record.x), .rootY = static_cast<int16_t>(record.y)};
    if (record.IsKeyboard()) {
      DeliverKey(record, event);
    } else {
      DeliverPointer(record, event);
    }
  }
  return 0;
}

void SwitchDevice(DeviceIntRec& device, DeviceRequest request) {
  // Init and Close leave the flag as it was.
  if (request == DeviceRequest::On || request == DeviceRequest::Off) device.on = request == DeviceRequest::On;
}

bool LegalModifier(KeyCode, DeviceIntRec&) { return true; }

}  // namespace xserver
