#include "xserver/core/input/focus.h"

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/crossing.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// The events of one change of the focus. In the ranges, `ancestor` is left out, and null means that
// the root is included.
class FocusChange {
 public:
  explicit FocusChange(NotifyMode mode) : mode_(mode), pointer_(*sprite.window) {}

  void Run(Focus from, Focus to) const {
    WindowRec* common = from.window && to.window ? CommonAncestor(*from.window, *to.window) : nullptr;
    if (common && common == to.window) {
      Ascend(*from.window, *to.window);
    } else if (common && common == from.window) {
      Descend(*from.window, *to.window);
    } else {
      Leave(from, common);
      Enter(to, common);
    }
  }

 private:
  using enum NotifyDetail;

  void Out(NotifyDetail detail, WindowRec& window) const { Send(EventType::FocusOut, detail, window); }

  void In(NotifyDetail detail, WindowRec& window) const {
    Send(EventType::FocusIn, detail, window);
    if (!(window.AllEventMasks() & EventMask::KeymapState)) return;
    DeliverEventsToWindow(window, KeymapNotifyFor(ClientOf(window.id)), EventMask::KeymapState);
  }

  void Send(EventType type, NotifyDetail detail, WindowRec& window) const {
    DeliverEventsToWindow(window, FocusEvent{.type = type, .detail = detail, .window = window.id, .mode = mode_},
                          EventFilter(type));
  }

  void OutUpTo(NotifyDetail detail, WindowRec* window, const WindowRec* ancestor) const {
    for (; window != ancestor; window = window->parent) Out(detail, *window);
  }

  void InDownTo(NotifyDetail detail, const WindowRec* ancestor, WindowRec* window) const {
    for (WindowRec* step : PathDownTo(ancestor, window)) In(detail, *step);
  }

  // Whether the pointer is inside `outer`, off the line that runs through `inner`.
  bool PointerBeside(const WindowRec& outer, const WindowRec& inner) const {
    return IsParent(outer, pointer_) && &pointer_ != &inner && !IsParent(inner, pointer_) && !IsParent(pointer_, inner);
  }

  void Ascend(WindowRec& from, WindowRec& to) const {
    Out(Ancestor, from);
    OutUpTo(Virtual, from.parent, &to);
    In(Inferior, to);
    if (PointerBeside(to, from)) InDownTo(Pointer, &to, &pointer_);
  }

  void Descend(WindowRec& from, WindowRec& to) const {
    if (PointerBeside(from, to)) OutUpTo(Pointer, &pointer_, &from);
    Out(Inferior, from);
    InDownTo(Virtual, &from, to.parent);
    In(Ancestor, to);
  }

  void Leave(Focus from, const WindowRec* common) const {
    if (!from.window) {
      if (from.pointerRoot) OutUpTo(Pointer, &pointer_, nullptr);
      Out(from.pointerRoot ? PointerRoot : None, *RootWindow());
      return;
    }
    if (IsParent(*from.window, pointer_)) OutUpTo(Pointer, &pointer_, from.window);
    Out(Nonlinear, *from.window);
    OutUpTo(NonlinearVirtual, from.window->parent, common);
  }

  void Enter(Focus to, const WindowRec* common) const {
    if (!to.window) {
      In(to.pointerRoot ? PointerRoot : None, *RootWindow());
      // Inside the message pump PointerRoot means that the keyboard has gone to another program.
      if (to.pointerRoot && dispatchState.messagePumpDepth == 0) InDownTo(Pointer, nullptr, &pointer_);
      return;
    }
    InDownTo(NonlinearVirtual, common, to.window->parent);
    In(Nonlinear, *to.window);
    if (IsParent(*to.window, pointer_)) InDownTo(Pointer, to.window, &pointer_);
  }

  NotifyMode mode_;
  WindowRec& pointer_;
};

void MoveFocus(DeviceIntRec& device, Focus to) {
  DoFocusEvents(device.focus->target, to, device.grab ? NotifyMode::WhileGrabbed : NotifyMode::Normal);
  device.focus->target = to;
}

Status ProcSetInputFocus(ClientRec& client, const SetInputFocusReq& request) {
  if (!securityHooks.CheckDeviceAccess(client, *inputInfo.keyboard, true)) return Success;
  return SetInputFocus(client, *inputInfo.keyboard, request.focus, request.revertTo, request.time);
}

Status ProcGetInputFocus(ClientRec& client, const GetInputFocusReq&) {
  const FocusClassRec& focus = *inputInfo.keyboard->focus;
  return SendReply(client, GetInputFocusReply{.revertTo = focus.revertTo, .focus = focus.target.Id()});
}

constexpr RequestEntry kRequests[] = {Handle<ProcSetInputFocus>(), Handle<ProcGetInputFocus>()};

}  // namespace

Focus KeyboardFocus() {
  const DeviceIntRec* keyboard = inputInfo.keyboard;
  return keyboard && keyboard->focus ? keyboard->focus->target : Focus{};
}

Status SetInputFocus(ClientRec& client, DeviceIntRec& device, XID focusId, RevertTo revertTo, Time clientTime) {
  UpdateCurrentTime();
  if (revertTo > RevertTo::Parent) return client.Fail(BadValue, revertTo);
  Focus target{nullptr, focusId == kPointerRoot};
  if (focusId != kNone && focusId != kPointerRoot) {
    target.window = SecurityLookupWindow(focusId, client, Access::Read);
    if (!target.window) return BadWindow;
    if (!target.window->realized) return BadMatch;
  }

  const TimeStamp time = ClientTimeToServerTime(clientTime);
  if (time > currentTime || time < device.focus->time) return Success;
  if (!windowHooks.AllowFocusChange(client, device, target)) return Success;
  MoveFocus(device, target);
  device.focus->time = time;
  device.focus->revertTo = revertTo;
  return Success;
}

void DoFocusEvents(Focus from, Focus to, NotifyMode mode) {
  if (from != to && sprite.window) FocusChange{mode}.Run(from, to);
}

void RevertFocusFrom(WindowRec& window) {
  if (KeyboardFocus().window != &window) return;
  FocusClassRec& focus = *inputInfo.keyboard->focus;
  if (!window.parent) {
    focus.target = {};
    return;
  }
  Focus target{nullptr, focus.revertTo == RevertTo::PointerRoot};
  if (focus.revertTo == RevertTo::Parent) {
    target.window = window.parent;
    while (!target.window->realized) target.window = target.window->parent;
    focus.revertTo = RevertTo::None;
  }
  MoveFocus(*inputInfo.keyboard, target);
}

void RegisterFocusRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
