// Delivery of events to the clients that selected them. Events are built in the server's byte order;
// delivery writes each receiver's sequence number into them.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/records/window.h"

namespace xserver {

// One event of any record type, or several of one type that a client receives together.
class EventBatch {
 public:
  template <WireRecord Record>
  requires(sizeof(Record) == kEventSize) EventBatch(const Record& record) : single_(EventRec::From(record)) {}
  EventBatch(std::span<EventRec> events) : several_(events), isSingle_(false) {}

  std::span<EventRec> Events() { return isSingle_ ? std::span{&single_, 1} : several_; }

 private:
  EventRec single_;
  std::span<EventRec> several_;
  bool isSingle_ = true;
};

// The filter of events that cannot be selected.
inline constexpr Mask kUnfiltered = 0;

// The mask that a client must select to receive events of the type.
Mask EventFilter(EventType type);
void SetMotionFilter(Mask filter);
// For extensions.
void SetMaskForEvent(Mask mask, int eventType);
void SetCriticalEvent(int eventType);
bool IsCriticalEvent(EventType type);
Mask GetNextEventMask();
Mask AllEventMaskBits();

enum class Delivery { RefusedByGrab = -1, NotWanted, Written };

// `client` may be null. With a grab, only the grab's client receives.
Delivery TryClientEvents(ClientRec* client, EventBatch events, Mask mask = 0, Mask filter = kUnfiltered,
                         const GrabRec* grab = nullptr);

// Gives the number of deliveries; without any, minus the number refused because of the grab.
int DeliverEventsToWindow(WindowRec& window, EventBatch events, Mask filter, const GrabRec* grab = nullptr);

// For the redirections, which one client at most selects. True when it was written to that client,
// which never happens when that is `dontClient`.
bool MaybeDeliverEventsToClient(WindowRec& window, EventBatch events, Mask filter, const ClientRec& dontClient);

// Delivers by the type's own filter; structure events go to the parent too, and ReparentNotify also
// to `otherParent`.
int DeliverEvents(WindowRec& window, EventBatch events, WindowRec* otherParent = nullptr);

// Whether anybody would receive a structure event about the window.
bool StructureEventsWanted(const WindowRec& window);

// Resets the filters, the sprite, the devices' queue and the clock for a new generation.
void InitEvents();

}  // namespace xserver
