#include "xserver/core/grabs/freezing.h"

#include <algorithm>
#include <deque>

#include "base/scope_guard.h"
#include "xserver/core/grabs/passive_grabs.h"
#include "xserver/core/input/device_events.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

struct QueuedEvent {
  DeviceIntRec* device;
  uint32_t months;
  DeviceEvent event;
};

struct SyncEvents {
  std::deque<QueuedEvent> pending;
  DeviceIntRec* replayDevice = nullptr;     // its frozen event is to be delivered again,
  const WindowRec* replayWindow = nullptr;  // passing over the grabs down to this window
  bool playing = false;
  TimeStamp time{};
};

SyncEvents syncEvents;

void FreezeThaw(DeviceIntRec& device, bool frozen) {
  device.sync.frozen = frozen;
  device.processInputProc = frozen ? device.enqueueInputProc : device.realInputProc;
}

bool FrozenByGrabOf(const DeviceIntRec& device, const ClientRec& client) {
  return device.sync.other && device.sync.other->HeldBy(client);
}

void ReplayFrozenEvent(DeviceIntRec& device) {
  const DeviceEvent event = device.sync.event;
  WindowRec& window = XYToWindow({event.rootX, event.rootY});
  const auto passed = std::ranges::find(sprite.trace, syncEvents.replayWindow);
  if (passed != sprite.trace.end() &&
      CheckDeviceGrabs(device, event, static_cast<size_t>(passed - sprite.trace.begin()) + 1))
    return;
  if (device.focus) {
    DeliverFocusedEvent(device, event, window);
  } else {
    DeliverDeviceEvents(window, event, nullptr, nullptr);
  }
}

// Playing one event can thaw another device, so each search starts from the head.
void PlayReleasedEvents() {
  const auto released = [](const QueuedEvent& queued) { return !queued.device->sync.frozen; };
  auto& pending = syncEvents.pending;
  for (auto next = std::ranges::find_if(pending, released); next != pending.end();
       next = std::ranges::find_if(pending, released)) {
    auto [device, months, event] = *next;
    pending.erase(next);
    if (event.type == EventType::MotionNotify) CheckVirtualMotion(event);
    syncEvents.time = {months, event.time};
    device->processInputProc(event, *device);
  }
}

// What the client's grabs of the other devices mean for an AllowEvents about one device.
struct OtherDevices {
  std::optional<TimeStamp> latestGrabTime;
  bool freezeThisOne = false;
  bool allFrozen = true;
};

OtherDevices SurveyOtherDevices(const DeviceIntRec& device, const ClientRec& client) {
  OtherDevices others;
  for (const DeviceIntRec& other : inputInfo.devices) {
    if (&other == &device) continue;
    if (!other.GrabbedBy(client)) {
      others.allFrozen &= FrozenByGrabOf(other, client);
      continue;
    }
    others.latestGrabTime = std::max(others.latestGrabTime.value_or(other.grabTime), other.grabTime);
    others.freezeThisOne |= device.sync.other == other.ActiveGrab();
    others.allFrozen &= other.sync.FrozenByOwnGrab();
  }
  return others;
}

// `except` keeps its state and what freezes it.
void AllowAllDevices(const ClientRec& client, SyncState state, const DeviceIntRec* except = nullptr) {
  for (DeviceIntRec& device : inputInfo.devices) {
    if (&device == except) continue;
    if (device.GrabbedBy(client)) device.sync.state = state;
    if (FrozenByGrabOf(device, client)) device.sync.other = nullptr;
  }
  ComputeFreezes();
}

}  // namespace

bool PlayingEvents() { return syncEvents.playing; }

TimeStamp ReplayTime() { return syncEvents.time; }

void EnqueueEvent(DeviceEvent event, DeviceIntRec& device) {
  NoticeTime(event);
  auto& pending = syncEvents.pending;
  if (event.type == EventType::MotionNotify) {
    sprite.physicalHot = {event.rootX, event.rootY};
    if (!pending.empty() && pending.back().event.type == EventType::MotionNotify) pending.pop_back();
  }
  pending.push_back({&device, currentTime.months, event});
}

void CheckGrabForSyncs(DeviceIntRec& grabbed, GrabMode thisMode, GrabMode otherMode) {
  const GrabRec& grab = *grabbed.grab;
  grabbed.sync.state = thisMode == GrabMode::Sync ? SyncState::FrozenNoEvent : SyncState::Thawed;
  for (DeviceIntRec& device : inputInfo.devices) {
    if ((&device == &grabbed ? thisMode : otherMode) == GrabMode::Async) {
      if (device.sync.other && device.sync.other->SameClient(grab)) device.sync.other = nullptr;
    } else if (&device != &grabbed) {
      device.sync.other = &grab;
    }
  }
  ComputeFreezes();
}

void FreezeAfterDelivery(DeviceIntRec& device, const DeviceEvent& event) {
  const SyncState state = device.sync.state;
  if (state != SyncState::FreezeNextEvent && state != SyncState::FreezeBothNextEvent) return;
  for (DeviceIntRec& other : inputInfo.devices) {
    if (&other == &device || state != SyncState::FreezeBothNextEvent) continue;
    FreezeThaw(other, true);
    if (other.sync.state == SyncState::FreezeBothNextEvent && other.grab->SameClient(*device.grab)) {
      other.sync.state = SyncState::FrozenNoEvent;
    } else {
      other.sync.other = device.ActiveGrab();
    }
  }
  device.sync.state = SyncState::FrozenWithEvent;
  device.sync.event = event;
  FreezeThaw(device, true);
}

void ComputeFreezes() {
  for (DeviceIntRec& device : inputInfo.devices) FreezeThaw(device, device.sync.other || device.sync.FrozenByOwnGrab());
  if (syncEvents.playing || (!syncEvents.replayDevice && syncEvents.pending.empty())) return;
  {
    const base::ScopedValue playing{syncEvents.playing, true};
    if (DeviceIntRec* device = std::exchange(syncEvents.replayDevice, nullptr)) {
      syncEvents.time = ClientTimeToServerTime(device->sync.event.time);
      ReplayFrozenEvent(*device);
    }
    PlayReleasedEvents();
  }

  // While events were played, the cursor was neither confined nor changed.
  const GrabRec* grab = inputInfo.pointer->ActiveGrab();
  WindowRec* confineTo = grab ? grab->confineTo : nullptr;
  ConfineCursorToWindow(confineTo ? *confineTo : *RootWindow(), true, confineTo != nullptr);
  PostNewCursor();
}

void AllowSome(ClientRec& client, TimeStamp time, DeviceIntRec& device, SyncState newState) {
  const bool grabbed = device.GrabbedBy(client);
  const OtherDevices others = SurveyOtherDevices(device, client);
  if (!(grabbed && device.sync.FrozenByOwnGrab()) && !others.freezeThisOne) return;
  if (time > currentTime || (grabbed && time < device.grabTime) || time < others.latestGrabTime) return;

  if (newState == SyncState::ThawedBoth || newState == SyncState::FreezeBothNextEvent) {
    if (others.allFrozen) AllowAllDevices(client, newState == SyncState::ThawedBoth ? SyncState::Thawed : newState);
    return;
  }
  if (newState == SyncState::ThawOthers) {
    if (others.allFrozen) AllowAllDevices(client, SyncState::Thawed, &device);
    return;
  }
  if (!grabbed && newState != SyncState::Thawed) return;
  if (newState == SyncState::NotGrabbed && device.sync.state != SyncState::FrozenWithEvent) return;
  if (others.freezeThisOne) device.sync.other = nullptr;

  if (newState == SyncState::NotGrabbed) {
    const base::ScopedValue replay{syncEvents.replayDevice, &device};
    syncEvents.replayWindow = device.grab->window;
    device.DeactivateGrab(device);
    return;
  }
  if (grabbed) device.sync.state = newState;
  ComputeFreezes();
}

void ForgetQueuedEvents() { syncEvents = {}; }

}  // namespace xserver
