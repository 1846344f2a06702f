// Hands a request to map or configure a window to whoever manages that window.
#pragma once

#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/extension_hooks.h"

namespace xserver {

// True when the leader of the window's application group or the window manager has taken the request.
template <class RequestEvent>
bool RedirectToManager(WindowRec& window, RequestEvent event, ClientRec& client) {
  if (window.overrideRedirect) return false;
  ClientRec& owner = *ClientOf(window.id);
  ClientRec* leader = appGroupHooks.Leader(owner);
  if (leader && leader != &client && appGroupHooks.IsControlledRoot(client, *window.parent)) {
    event.parent = appGroupHooks.Id(owner);
    TryClientEvents(leader, event);
    return true;
  }
  event.parent = window.parent->id;
  return MaybeDeliverEventsToClient(*window.parent, event, EventMask::SubstructureRedirect, client);
}

}  // namespace xserver
