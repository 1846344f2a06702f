// Window properties: finding, changing and deleting them, and their requests.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/records/window.h"

namespace xserver {

PropertyRec* FindProperty(const WindowRec& window, Atom name);

// The value of a property of format 32; empty for any other.
std::span<const uint32_t> PropertyWords(const PropertyRec* property);

struct PropertyChange {
  Atom name = kNone;
  Atom type = kNone;
  uint8_t format = 8;
  PropertyMode mode = PropertyMode::Replace;
  std::span<const uint8_t> data{};
  bool sendEvent = true;
  bool fromClipboard = false;  // the clipboard bridge is writing
  // In place of `data`: the size of a value that stays with the client's LBX proxy.
  std::optional<uint32_t> unitsHeldByProxy{};
};

struct PropertyChangeResult {
  Status status = Success;
  bool stalled = false;  // the request will run again when a proxy has sent the old value
  uint32_t tag = 0;
};

// The one way in which a property changes. `client` is null for the server's own changes.
PropertyChangeResult LbxChangeWindowProperty(ClientRec* client, WindowRec& window, const PropertyChange& change);

inline Status ChangeWindowProperty(WindowRec& window, const PropertyChange& change) {
  return LbxChangeWindowProperty(nullptr, window, change).status;
}

void SendPropertyNotify(WindowRec& window, Atom name, PropertyState state);
// With `sendEvent` false, for a caller that has sent the PropertyNotify already.
void DeleteProperty(WindowRec& window, Atom name, bool sendEvent = true);
void DeleteAllWindowProperties(WindowRec& window);

void RegisterPropertyRequests();

}  // namespace xserver
