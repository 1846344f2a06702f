#include "xserver/desktop/input/input_events.h"

#include <windows.h>

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/windows/screen_saver.h"

namespace xserver {
namespace {

std::optional<Time> lastTimeGiven;

}  // namespace

bool InputRunning() { return dispatchState.serverRunning && sprite.window && inputInfo.keyboard && inputInfo.pointer; }

Time NextEventTime() {
  constexpr int32_t kLongestLead = 60'000;  // more than this, and the clock has wrapped since
  const Time now = GetTickCount();
  const auto sent = static_cast<Time>(GetMessageTime());
  const Time time = MillisBetween(sent, now) > 0 ? sent : now;
  const bool lastIsRecent = lastTimeGiven && MillisBetween(now, *lastTimeGiven) < kLongestLead;
  lastTimeGiven = lastIsRecent && MillisBetween(*lastTimeGiven, time) <= 0 ? *lastTimeGiven + 1 : time;
  return *lastTimeGiven;
}

uint32_t TimeSinceLastInputEvent() {
  return static_cast<uint32_t>(std::max(MillisBetween(lastDeviceEventTime, GetTimeInMillis()), 0));
}

void DeliverInputEvent(DeviceIntRec& device, const DeviceEvent& event) {
  if (screenSaver.on) SaveScreens(SaverAction::Off);
  lastDeviceEventTime = event.time;
  device.processInputProc(event, device);
}

void SwitchDevice(DeviceIntRec& device, DeviceRequest request) {
  if (request == DeviceRequest::On || request == DeviceRequest::Off) device.on = request == DeviceRequest::On;
}

}  // namespace xserver
