#include "xserver/core/events/delivery.h"

#include <bitset>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/grabs/freezing.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr Mask kStructureAndSubstructure = EventMask::StructureNotify | EventMask::SubstructureNotify;
constexpr Mask kNoSuchEvent = 0x80000000;

constexpr Mask CoreFilter(EventType type) {
  using enum EventType;
  switch (type) {
    case Error:
    case Reply:
      return kNoSuchEvent;
    case KeyPress:
      return EventMask::KeyPress;
    case KeyRelease:
      return EventMask::KeyRelease;
    case ButtonPress:
      return EventMask::ButtonPress;
    case ButtonRelease:
      return EventMask::ButtonRelease;
    case MotionNotify:
      return EventMask::PointerMotion;
    case EnterNotify:
      return EventMask::EnterWindow;
    case LeaveNotify:
      return EventMask::LeaveWindow;
    case FocusIn:
    case FocusOut:
      return EventMask::FocusChange;
    case KeymapNotify:
      return EventMask::KeymapState;
    case Expose:
      return EventMask::Exposure;
    case VisibilityNotify:
      return EventMask::VisibilityChange;
    case CreateNotify:
      return EventMask::SubstructureNotify;
    case DestroyNotify:
    case UnmapNotify:
    case MapNotify:
    case ReparentNotify:
    case ConfigureNotify:
    case GravityNotify:
    case CirculateNotify:
      return kStructureAndSubstructure;
    case MapRequest:
    case ConfigureRequest:
    case CirculateRequest:
      return EventMask::SubstructureRedirect;
    case ResizeRequest:
      return EventMask::ResizeRedirect;
    case PropertyNotify:
      return EventMask::PropertyChange;
    case ColormapNotify:
      return EventMask::ColormapChange;
    default:
      return kUnfiltered;
  }
}

struct EventTypes {
  EventTypes() {
    for (size_t type = 0; type < filters.size(); ++type) filters[type] = CoreFilter(EventType(type));
  }

  std::array<Mask, kEventTypeCount> filters{};
  // Types whose delivery the output should not keep waiting.
  std::bitset<kEventTypeCount> critical{
      1ULL << static_cast<int>(EventType::KeyPress) | 1ULL << static_cast<int>(EventType::KeyRelease) |
      1ULL << static_cast<int>(EventType::ButtonPress) | 1ULL << static_cast<int>(EventType::ButtonRelease)};
  Mask lastEventMask = EventMask::OwnerGrabButton;
};

EventTypes eventTypes;

bool IsExtensionEvent(const EventRec& event) { return static_cast<int>(event.BaseType()) >= kFirstExtensionEvent; }

// The implicit grab that keeps a click's release and motion with whoever got the press.
void GrabForButtonPress(WindowRec& window, const ClientRec& client, Mask mask) {
  DeviceIntRec& pointer = *inputInfo.pointer;
  const GrabRec grab{.resource = client.clientAsMask,
                     .device = &pointer,
                     .window = &window,
                     .ownerEvents = (mask & EventMask::OwnerGrabButton) != 0,
                     .eventMask = mask};
  pointer.ActivateGrab(pointer, grab, currentTime, true);
}

// Every structure event has the window that it is reported on in the same place.
int DeliverStructureEvents(WindowRec& window, EventBatch& batch, Mask filter) {
  for (EventRec& event : batch.Events()) event.As<DestroyNotifyEvent>().event = window.id;
  return DeliverEventsToWindow(window, batch.Events(), filter);
}

}  // namespace

Mask EventFilter(EventType type) { return eventTypes.filters[static_cast<size_t>(type) % kEventTypeCount]; }

void SetMotionFilter(Mask filter) { eventTypes.filters[static_cast<size_t>(EventType::MotionNotify)] = filter; }

void SetMaskForEvent(Mask mask, int eventType) {
  if (eventType < kCoreEventCount || eventType >= kEventTypeCount) {
    ReportServerFatalError(Message::BadMaskedEvent);
  }
  eventTypes.filters[static_cast<size_t>(eventType)] = mask;
}

void SetCriticalEvent(int eventType) {
  if (eventType < 0 || eventType >= kEventTypeCount) ReportServerFatalError(Message::BadCriticalEvent);
  eventTypes.critical.set(static_cast<size_t>(eventType));
}

bool IsCriticalEvent(EventType type) { return eventTypes.critical.test(static_cast<size_t>(type) % kEventTypeCount); }

Mask GetNextEventMask() { return eventTypes.lastEventMask <<= 1; }

Mask AllEventMaskBits() { return eventTypes.lastEventMask | (eventTypes.lastEventMask - 1); }

Delivery TryClientEvents(ClientRec* client, EventBatch batch, Mask mask, Mask filter, const GrabRec* grab) {
  if (!client || client->IsServer() || client->clientGone) return Delivery::NotWanted;
  if (filter != kUnfiltered && !(mask & filter)) return Delivery::NotWanted;
  if (grab && !grab->HeldBy(*client)) return Delivery::RefusedByGrab;

  const std::span<EventRec> events = batch.Events();
  EventRec& first = events.front();
  if (first.type == EventType::MotionNotify) {
    const bool hint = mask & EventMask::PointerMotionHint;
    const WindowRec* hinted = MotionHintWindow();
    if (hint && hinted && hinted->id == first.As<DeviceEvent>().event) return Delivery::Written;
    first.detail = hint ? kMotionHint : kMotionNormal;
  }
  if (first.BaseType() != EventType::KeymapNotify) {
    for (EventRec& event : events) event.sequence = static_cast<uint16_t>(client->sequence);
  }
  if (IsCriticalEvent(first.type)) SetCriticalOutputPending();
  WriteEventsToClient(*client, events);
  return Delivery::Written;
}

int DeliverEventsToWindow(WindowRec& window, EventBatch batch, Mask filter, const GrabRec* grab) {
  const std::span<EventRec> events = batch.Events();
  if (filter != kUnfiltered && (!(window.AllEventMasks() & filter) || IsExtensionEvent(events.front()))) return 0;

  int written = 0;
  int refused = 0;
  const ClientRec* lastClient = nullptr;
  Mask lastMask = 0;
  const auto offer = [&](ClientRec* client, Mask mask) {
    const Delivery delivery = TryClientEvents(client, events, mask, filter, grab);
    if (delivery == Delivery::RefusedByGrab) ++refused;
    if (delivery != Delivery::Written) return;
    ++written;
    lastClient = client;
    lastMask = mask;
  };
  offer(ClientOf(window.id), window.eventMask);
  if (filter != kUnfiltered && window.optional) {
    for (const OtherClient& other : window.optional->otherClients) offer(ClientOf(other.resource), other.mask);
  }
  if (written == 0) return -refused;

  if (events.front().type == EventType::ButtonPress && !grab) GrabForButtonPress(window, *lastClient, lastMask);
  if (events.front().type == EventType::MotionNotify) SetMotionHintWindow(&window);
  return written;
}

bool MaybeDeliverEventsToClient(WindowRec& window, EventBatch events, Mask filter, const ClientRec& dontClient) {
  const auto deliverTo = [&](XID resource) {
    ClientRec* client = ClientOf(resource);
    return client != &dontClient && TryClientEvents(client, events) == Delivery::Written;
  };
  if (window.eventMask & filter) return deliverTo(window.id);
  if (!window.optional) return false;
  for (const OtherClient& other : window.optional->otherClients) {
    if (other.mask & filter) return deliverTo(other.resource);
  }
  return false;
}

int DeliverEvents(WindowRec& window, EventBatch batch, WindowRec* otherParent) {
  if (batch.Events().empty()) return 0;
  const EventType type = batch.Events().front().BaseType();
  const Mask filter = EventFilter(type);
  if (filter != kStructureAndSubstructure) return DeliverEventsToWindow(window, batch, filter);

  int deliveries = DeliverStructureEvents(window, batch, EventMask::StructureNotify);
  if (!window.parent) return deliveries;
  deliveries += DeliverStructureEvents(*window.parent, batch, EventMask::SubstructureNotify);
  if (type == EventType::ReparentNotify && otherParent) {
    deliveries += DeliverStructureEvents(*otherParent, batch, EventMask::SubstructureNotify);
  }
  return deliveries;
}

bool StructureEventsWanted(const WindowRec& window) {
  return (window.AllEventMasks() & EventMask::StructureNotify) ||
         (window.parent && (window.parent->AllEventMasks() & EventMask::SubstructureNotify));
}

void InitEvents() {
  eventTypes.lastEventMask = EventMask::OwnerGrabButton;
  SetMotionFilter(EventMask::PointerMotion);
  inputInfo = {};
  sprite = {};
  ForgetQueuedEvents();
  ResetDontPropagateMasks();
  currentTime = {0, GetTimeInMillis()};
}

}  // namespace xserver
