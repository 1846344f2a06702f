#include "xserver/core/input/device_events.h"

#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/grabs/freezing.h"
#include "xserver/core/grabs/passive_grabs.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/report/report.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

constexpr int kButtonsInState = 5;

// A window on another screen than the pointer's gets no child and no position of its own.
void FixUpEventFromWindow(DeviceEvent& event, const WindowRec& window, const WindowRec* child) {
  event.root = GetCurrentRootWindow()->id;
  event.event = window.id;
  event.sameScreen = window.screen == sprite.screen;
  event.child = child && event.sameScreen ? child->id : kNone;
  event.eventX = static_cast<int16_t>(event.sameScreen ? event.rootX - window.x : 0);
  event.eventY = static_cast<int16_t>(event.sameScreen ? event.rootY - window.y : 0);
}

void TakeSpritePosition(DeviceEvent& event) {
  event.rootX = static_cast<int16_t>(sprite.hot.x);
  event.rootY = static_cast<int16_t>(sprite.hot.y);
}

bool Contains(const WindowRec& outer, const WindowRec& inner) { return &outer == &inner || IsParent(outer, inner); }

// With owner events the grab's client gets the event as it would without the grab.
bool DeliverToGrabOwner(const DeviceEvent& event, const DeviceIntRec& device) {
  const Focus focus = device.focus ? device.focus->target : Focus::PointerRoot();
  if (!device.grab->ownerEvents || focus.IsNone()) return false;
  WindowRec& start = focus.pointerRoot || Contains(*focus.window, *sprite.window) ? *sprite.window : *focus.window;
  return DeliverDeviceEvents(start, event, device.ActiveGrab(), focus.window) > 0;
}

void DeliverGrabbedEvent(const DeviceEvent& event, DeviceIntRec& device, bool endsGrab) {
  const GrabRec& grab = *device.grab;
  const bool motion = event.type == EventType::MotionNotify;
  bool delivered = DeliverToGrabOwner(event, device);
  if (!delivered) {
    delivered = DeliverToGrabWindow(grab, event, grab.eventMask);
    if (delivered && motion) SetMotionHintWindow(grab.window);
  }
  if (endsGrab) {
    device.DeactivateGrab(device);
  } else if (delivered && !motion) {
    FreezeAfterDelivery(device, event);
  }
}

void TrackKey(DeviceIntRec& keyboard, KeyCode code, bool press) {
  KeyClassRec& keys = *keyboard.key;
  SetMotionHintWindow(nullptr);
  keys.down.Set(code, press);
  keys.previousState = keys.state;
  const bool locks = keyboard.kbdFeedbacks.front().control.IsLockKey(code);
  for (size_t modifier = 0; modifier < kModifierCount; ++modifier) {
    const auto bit = static_cast<uint16_t>(1 << modifier);
    if (!(keys.modifierMap[code] & bit)) continue;
    int& held = keys.modifierKeyCount[modifier];
    if (!locks) {
      held = std::max(held + (press ? 1 : -1), 0);
      keys.state = static_cast<uint16_t>(held > 0 ? keys.state | bit : keys.state & ~bit);
    } else if (press && held == 0) {
      keys.state ^= bit;
    }
  }
}

void RepeatKey(DeviceEvent event, DeviceIntRec& keyboard) {
  if (keyboard.key->modifierMap[event.detail] != 0) return;
  for (const EventType type : {EventType::KeyRelease, EventType::KeyPress}) {
    event.type = type;
    keyboard.processInputProc(event, keyboard);
  }
}

// Turns the event's physical button into the logical one; false when that is disabled.
bool TrackButton(DeviceEvent& event, ButtonClassRec& buttons) {
  const bool press = event.type == EventType::ButtonPress;
  SetMotionHintWindow(nullptr);
  if (buttons.down.Test(event.detail) != press) buttons.buttonsDown += press ? 1 : -1;
  buttons.down.Set(event.detail, press);
  buttons.motionMask = buttons.buttonsDown ? EventMask::ButtonMotion : 0;
  event.detail = buttons.map[event.detail];
  if (event.detail >= 1 && event.detail <= kButtonsInState) {
    const int bit = KeyButtonMask::Button1 << (event.detail - 1);
    buttons.state = static_cast<uint16_t>(press ? buttons.state | bit : buttons.state & ~bit);
  }
  // The state bit of each button is also the mask of motion with that button.
  SetMotionFilter(EventMask::PointerMotion | buttons.state | buttons.motionMask);
  return event.detail != 0;
}

}  // namespace

void NoticeTime(DeviceEvent& event) {
  if (MillisBetween(currentTime.milliseconds, event.time) < 0) event.time = currentTime.milliseconds;
  if (event.time < currentTime.milliseconds) ++currentTime.months;
  currentTime.milliseconds = event.time;
}

void NoticeEventTime(DeviceEvent& event) {
  if (!PlayingEvents()) NoticeTime(event);
}

void ProcessKeyboardEvent(DeviceEvent event, DeviceIntRec& keyboard) {
  const bool press = event.type == EventType::KeyPress;
  if (!press && event.type != EventType::KeyRelease) {
    ReportServerFatalError(Message::BadKeyboardEvent);
  }
  NoticeEventTime(event);
  event.state = KeyButtonState();
  TakeSpritePosition(event);
  if (keyboard.key->down.Test(event.detail) == press) {
    if (press) RepeatKey(event, keyboard);
    return;
  }

  TrackKey(keyboard, event.detail, press);
  if (keyboard.grab) {
    DeliverGrabbedEvent(event, keyboard, !press && keyboard.fromPassiveGrab && event.detail == keyboard.activatingKey);
  } else if (!press || !CheckDeviceGrabs(keyboard, event, 0)) {
    DeliverFocusedEvent(keyboard, event, *sprite.window);
  }
}

void ProcessPointerEvent(DeviceEvent event, DeviceIntRec& pointer) {
  NoticeTime(event);
  event.state = static_cast<uint16_t>(KeyButtonState() & ~inputInfo.keyboard->key->modeSwitchMask);
  if (event.type == EventType::MotionNotify) {
    if (!CheckMotion(&event)) return;
  } else if (event.type == EventType::ButtonPress || event.type == EventType::ButtonRelease) {
    TakeSpritePosition(event);
    if (!TrackButton(event, *pointer.button)) return;
  } else {
    ReportServerFatalError(Message::BadPointerEvent);
  }

  if (pointer.grab) {
    const bool lastRelease = event.type == EventType::ButtonRelease && pointer.button->state == 0;
    DeliverGrabbedEvent(event, pointer, lastRelease && pointer.fromPassiveGrab);
  } else if (event.type != EventType::ButtonPress || !CheckDeviceGrabs(pointer, event, 0)) {
    DeliverDeviceEvents(*sprite.window, event, nullptr, nullptr);
  }
}

int DeliverDeviceEvents(WindowRec& start, DeviceEvent event, const GrabRec* grab, const WindowRec* stopAt) {
  const Mask filter = EventFilter(event.type);
  if (!(start.deliverableEvents & filter)) return 0;
  const WindowRec* child = nullptr;
  for (WindowRec* window = &start; window; child = std::exchange(window, window->parent)) {
    if (window->AllEventMasks() & filter) {
      FixUpEventFromWindow(event, *window, child);
      if (const int deliveries = DeliverEventsToWindow(*window, event, filter, grab)) return std::max(deliveries, 0);
    }
    if (window == stopAt || (DontPropagateMask(*window) & filter)) break;
  }
  return 0;
}

void DeliverFocusedEvent(DeviceIntRec& keyboard, const DeviceEvent& event, WindowRec& window) {
  const Focus focus = keyboard.focus->target;
  if (focus.pointerRoot) DeliverDeviceEvents(window, event, nullptr, nullptr);
  if (!focus.window) return;
  if (Contains(*focus.window, window) && DeliverDeviceEvents(window, event, nullptr, focus.window) > 0) return;
  DeviceEvent atFocus = event;
  FixUpEventFromWindow(atFocus, *focus.window, nullptr);
  DeliverEventsToWindow(*focus.window, atFocus, EventFilter(event.type));
}

bool DeliverToGrabWindow(const GrabRec& grab, DeviceEvent event, Mask mask) {
  FixUpEventFromWindow(event, *grab.window, ChildTowards(*grab.window, *sprite.trace.back()));
  return TryClientEvents(grab.Client(), event, mask, EventFilter(event.type), &grab) == Delivery::Written;
}

}  // namespace xserver
