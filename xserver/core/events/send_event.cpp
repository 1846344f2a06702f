#include "xserver/core/events/send_event.h"

#include "base/enums.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// Null for what is no event, or could not reach a client of the other byte order.
SwapProc ConverterOf(const EventRec& event) {
  const auto type = static_cast<size_t>(event.type);
  const bool known = event.type >= EventType::KeyPress && type < eventSwapVector.size();
  return known && IsImplemented(eventSwapVector[type]) ? eventSwapVector[type] : nullptr;
}

Status CheckEvent(ClientRec& client, const SendEventReq& request) {
  if (!ConverterOf(request.event)) return client.Fail(BadValue, request.event.type);
  if (SettingOn(Setting::PermitOldBugs)) return Success;
  const uint8_t format = request.event.detail;
  if (request.event.type == EventType::ClientMessage && format != 8 && format != 16 && format != 32) {
    return client.Fail(BadValue, format);
  }
  return request.eventMask & ~AllEventMaskBits() ? client.Fail(BadValue, request.eventMask) : Success;
}

void Propagate(WindowRec& target, const WindowRec* focus, const EventRec& event, Mask mask) {
  for (WindowRec* window = &target; window; window = window->parent) {
    if (DeliverEventsToWindow(*window, event, mask) != 0 || window == focus) return;
    mask &= ~DontPropagateMask(*window);
    if (mask == 0) return;
  }
}

Status ProcSendEvent(ClientRec& client, const SendEventReq& request) {
  if (const Status status = CheckEvent(client, request)) return status;

  WindowRec* target = sprite.window;
  WindowRec* focus = nullptr;
  if (request.destination == kInputFocus) {
    if (KeyboardFocus().IsNone()) return Success;
    focus = KeyboardFocus().pointerRoot ? RootWindow() : KeyboardFocus().window;
    if (!IsParent(*focus, *sprite.window)) target = focus;
  } else if (request.destination != kPointerWindow) {
    target = SecurityLookupWindow(request.destination, client, Access::Read);
    if (!target) return BadWindow;
  }
  if (request.propagate > 1) return client.Fail(BadValue, request.propagate);

  EventRec event = request.event;
  windowHooks.NoticeSentEvent(event);
  event.type = EventType(static_cast<uint8_t>(event.type) | kSentEventBit);
  if (request.propagate) {
    Propagate(*target, focus, event, request.eventMask);
  } else {
    DeliverEventsToWindow(*target, event, request.eventMask);
  }
  return Success;
}

Status SwapSendEvent(ClientRec& client) {
  if (!RequestFits<SendEventReq>(client)) return BadLength;
  SendEventReq& request = RequestAs<SendEventReq>(client);
  SwapFields(request.length);
  SwapFields(request.destination);
  SwapFields(request.eventMask);
  // The event is converted by its base type; a type that could never reach a client of this byte order is refused
  // here, before the handler, without an error value.
  const SwapProc convert = eventSwapVector[base::ToNumber(request.event.BaseType())];
  if (!IsImplemented(convert)) return BadValue;
  EventRec converted = request.event;
  convert(WritableBytesOf(converted));
  request.event = converted;
  return Success;
}

constexpr RequestEntry kRequests[] = {Handle<ProcSendEvent>(SwapSendEvent)};

}  // namespace

void RegisterSendEventRequest() { RegisterRequests(kRequests); }

}  // namespace xserver
