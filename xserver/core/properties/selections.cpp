/*
 * Records which window and client own each selection and carries conversion requests to them. A
 * new owner displaces the old one, who is told with SelectionClear. A conversion is offered to the
 * window hooks first and then to the owner as a SelectionRequest; if neither takes it, the
 * requestor is told at once that there is no value. The records hold plain pointers, so windows
 * and clients have to be taken out of them before they are destroyed.
 */
#include "xserver/core/properties/selections.h"

#include <map>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/lookups.h"

namespace xserver {
namespace {

// A record stays after its owner has gone, until FreeSelections, so a pointer from FindSelection
// remains good until then.
std::map<Atom, SelectionRec> selections;

// The time of the last change is kept, so a late request with an older time still cannot take the
// selection.
void Disown(SelectionRec& selection) {
  selection.window = nullptr;
  selection.client = nullptr;
}

Status ProcSetSelectionOwner(ClientRec& client, const SetSelectionOwnerReq& request) {
  UpdateCurrentTime();
  const TimeStamp time = ClientTimeToServerTime(request.time);
  // A time in the future has no effect and is not an error. The comparison needs the
  // UpdateCurrentTime above, or a time just received from the server could seem to lie ahead.
  if (time > currentTime) return Success;
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  // No window at all is a valid request: it gives the selection up.
  if (!window && request.window != kNone) return BadWindow;
  if (!ValidAtom(request.selection)) return client.Fail(BadAtom, request.selection);
  SetSelectionOwner(request.selection, window, client, time);
  return Success;
}

Status ProcGetSelectionOwner(ClientRec& client, const GetSelectionOwnerReq& request) {
  if (!ValidAtom(request.selection)) return client.Fail(BadAtom, request.selection);
  const SelectionRec* selection = FindSelection(request.selection);
  return SendReply(client, GetSelectionOwnerReply{.owner = selection ? selection->OwnerId() : kNone});
}

// True when somebody has taken the request on and will answer it. On false the caller must send
// the refusal itself, or the requestor would wait for nothing.
bool Convert(ClientRec& client, const ConvertSelectionReq& request) {
  // The desktop answers first: for the selections it bridges, and for any while it has a string to paste.
  if (windowHooks.ConvertBridgedSelection(client, request)) return true;
  const SelectionRec* selection = FindSelection(request.selection);
  if (!selection) return false;
  WindowRec* owner = selection->window;
  // Only clients with an access check are held to it. A denial looks to the requestor just like a
  // selection without an owner.
  if (owner && client.CheckAccess && !client.CheckAccess(client, owner->id, kWindowResource, Access::Read, owner))
    return false;
  return SendSelectionRequest(*selection, request.requestor, request.target, request.property, request.time);
}

Status ProcConvertSelection(ClientRec& client, const ConvertSelectionReq& request) {
  if (!SecurityLookupWindow(request.requestor, client, Access::Read)) return BadWindow;
  for (const Atom atom : {request.selection, request.target}) {
    if (!ValidAtom(atom)) return client.Fail(BadAtom, atom);
  }
  if (request.property != kNone && !ValidAtom(request.property)) return client.Fail(BadAtom, request.property);
  if (!Convert(client, request)) SendSelectionNotify(client, request, kNone);
  return Success;
}

constexpr RequestEntry kRequests[] = {Handle<ProcSetSelectionOwner>(), Handle<ProcGetSelectionOwner>(),
                                      Handle<ProcConvertSelection>()};

}  // namespace

SelectionRec* FindSelection(Atom selection) {
  const auto found = selections.find(selection);
  return found == selections.end() ? nullptr : &found->second;
}

void SetSelectionOwner(Atom atom, WindowRec* window, ClientRec& client, TimeStamp time) {
  // A new record starts with the time of this request and no owner, so it passes the next test.
  // For an existing one an equal time is accepted and only an older one is dropped.
  SelectionRec& selection = selections.try_emplace(atom, SelectionRec{atom, time}).first->second;
  if (selection.lastTimeChanged > time) return;
  // A client that moves the selection between its own windows gets no SelectionClear, but one that
  // gives it up does. This has to come before the assignment below, which overwrites the old
  // owner.
  if (!window || selection.client != &client) {
    TryClientEvents(selection.client,
                    SelectionClearEvent{.time = time.milliseconds, .window = selection.OwnerId(), .selection = atom});
  }
  // Window and client are set or cleared together, so a record without a window has no client
  // either.
  selection = {atom, time, window, window ? &client : nullptr};
}

bool SendSelectionRequest(const SelectionRec& selection, XID requestor, Atom target, Atom property, Time time) {
  const SelectionRequestEvent event{.time = time,
                                    .owner = selection.OwnerId(),
                                    .requestor = requestor,
                                    .selection = selection.selection,
                                    .target = target,
                                    .property = property};
  // Anything but a written event counts as a failure, so that ProcConvertSelection can refuse at
  // once instead of leaving the requestor to a client that never saw the request.
  return TryClientEvents(selection.client, event) == Delivery::Written;
}

void SendSelectionNotify(ClientRec& client, const ConvertSelectionReq& request, Atom property) {
  TryClientEvents(&client, SelectionNotifyEvent{.time = request.time,
                                                .requestor = request.requestor,
                                                .selection = request.selection,
                                                .target = request.target,
                                                .property = property});
}

// Must run before the window is freed, since the record would keep a dangling pointer. One window
// can own several selections, so the walk does not stop at the first. No SelectionClear is sent.
void DeleteWindowFromAnySelections(const WindowRec& window) {
  for (auto& [atom, selection] : selections) {
    if (selection.window == &window) Disown(selection);
  }
}

void DeleteClientFromAnySelections(const ClientRec& client) {
  for (auto& [atom, selection] : selections) {
    if (selection.client == &client) Disown(selection);
  }
}

void FreeSelections() { selections.clear(); }

void RegisterSelectionRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
