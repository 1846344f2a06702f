// The table of selection owners, and its requests.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/records/window.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver {

struct SelectionRec {
  Atom selection = kNone;
  TimeStamp lastTimeChanged{};
  WindowRec* window = nullptr;  // both null while nobody owns it
  ClientRec* client = nullptr;

  XID OwnerId() const { return window ? window->id : kNone; }
  bool operator==(const SelectionRec&) const = default;
};

// Null for a selection that was never owned. A record lasts until the generation ends.
SelectionRec* FindSelection(Atom selection);

// `window` is null to give the selection up. Nothing happens when it changed later than `time`.
void SetSelectionOwner(Atom selection, WindowRec* window, ClientRec& client, TimeStamp time);

// Asks the owner for a conversion. False when there is none, or it cannot be reached.
bool SendSelectionRequest(const SelectionRec& selection, XID requestor, Atom target, Atom property, Time time);
// Answers the request; `property` kNone refuses it.
void SendSelectionNotify(ClientRec& client, const ConvertSelectionReq& request, Atom property);

void DeleteWindowFromAnySelections(const WindowRec& window);
void DeleteClientFromAnySelections(const ClientRec& client);
void FreeSelections();

void RegisterSelectionRequests();

}  // namespace xserver
