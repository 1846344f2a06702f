#include "xserver/core/input/crossing.h"

#include <algorithm>

#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

Mask InterestIn(const WindowRec& window, const GrabRec* grab) {
  if (!grab) return window.AllEventMasks();
  return (grab->window == &window ? grab->eventMask : 0) |
         (grab->ownerEvents ? EventMaskForClient(window, *grab->Client()) : 0);
}

bool InsideFocus(const WindowRec& window) {
  const Focus focus = KeyboardFocus();
  return focus.pointerRoot || (focus.window && (focus.window == &window || IsParent(*focus.window, window)));
}

void EnterLeaveEvent(EventType type, NotifyMode mode, NotifyDetail detail, WindowRec& window, const WindowRec* child) {
  if (MotionHintWindow() == &window && detail != NotifyDetail::Inferior) SetMotionHintWindow(nullptr);
  const GrabRec* grab = inputInfo.pointer->ActiveGrab();
  const Mask mask = InterestIn(window, grab);
  const auto deliver = [&](const EventBatch& event, Mask filter) {
    if (grab) {
      TryClientEvents(grab->Client(), event, mask, filter, grab);
    } else {
      DeliverEventsToWindow(window, event, filter);
    }
  };

  if (mask & EventFilter(type)) {
    const bool sameScreen = window.screen == sprite.screen;
    deliver(CrossingEvent{.type = type,
                          .detail = detail,
                          .time = currentTime.milliseconds,
                          .root = GetCurrentRootWindow()->id,
                          .event = window.id,
                          .child = child && sameScreen ? child->id : kNone,
                          .rootX = static_cast<int16_t>(sprite.hot.x),
                          .rootY = static_cast<int16_t>(sprite.hot.y),
                          .eventX = static_cast<int16_t>(sameScreen ? sprite.hot.x - window.x : 0),
                          .eventY = static_cast<int16_t>(sameScreen ? sprite.hot.y - window.y : 0),
                          .state = KeyButtonState(),
                          .mode = mode,
                          .flags = static_cast<uint8_t>((sameScreen ? kCrossingSameScreen : 0) |
                                                        (InsideFocus(window) ? kCrossingFocus : 0))},
            EventFilter(type));
  }
  if (type == EventType::EnterNotify && (mask & EventMask::KeymapState)) {
    deliver(KeymapNotifyFor(grab ? grab->Client() : ClientOf(window.id)), EventMask::KeymapState);
  }
}

}  // namespace

void DoEnterLeaveEvents(WindowRec& from, WindowRec& to, NotifyMode mode) {
  using enum NotifyDetail;
  if (&from == &to) return;
  const WindowRec* common = CommonAncestor(from, to);
  const bool descending = common == &from;
  const bool ascending = common == &to;
  const NotifyDetail passing = descending || ascending ? Virtual : NonlinearVirtual;

  EnterLeaveEvent(EventType::LeaveNotify, mode,
                  descending  ? Inferior
                  : ascending ? Ancestor
                              : Nonlinear,
                  from, nullptr);
  for (WindowRec* child = &from; child != common && child->parent != common; child = child->parent) {
    EnterLeaveEvent(EventType::LeaveNotify, mode, passing, *child->parent, child);
  }
  const std::vector<WindowRec*> path = PathDownTo(common, &to);
  for (size_t step = 0; step + 1 < path.size(); ++step) {
    EnterLeaveEvent(EventType::EnterNotify, mode, passing, *path[step], path[step + 1]);
  }
  EnterLeaveEvent(EventType::EnterNotify, mode, descending ? Ancestor : ascending ? Inferior : Nonlinear, to, nullptr);
}

WindowRec* CommonAncestor(WindowRec& a, WindowRec& b) {
  const std::vector<WindowRec*> pathToA = PathDownTo(nullptr, &a);
  return *std::prev(std::ranges::mismatch(pathToA, PathDownTo(nullptr, &b)).in1);
}

std::vector<WindowRec*> PathDownTo(const WindowRec* ancestor, WindowRec* window) {
  std::vector<WindowRec*> path;
  for (; window != ancestor; window = window->parent) path.push_back(window);
  std::ranges::reverse(path);
  return path;
}

EventRec KeymapNotifyFor(ClientRec* receiver) {
  KeymapNotifyEvent event;
  if (securityHooks.CheckDeviceAccess(*receiver, *inputInfo.keyboard, false)) {
    const auto& down = inputInfo.keyboard->key->down.bytes;
    std::copy(down.begin() + 1, down.end(), event.keys.begin());
  }
  return EventRec::From(event);
}

}  // namespace xserver
