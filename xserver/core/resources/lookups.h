// Lookups of the windows, drawables and GCs that requests name, through each client's cache of the
// last drawable and GC. A failed lookup leaves the id as the client's error value.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/drawable.h"
#include "xserver/core/resources/resources.h"

namespace xserver {

WindowRec* SecurityLookupWindow(XID id, ClientRec& client, Access access);
// Refuses InputOnly windows.
DrawableRec* SecurityLookupDrawable(XID id, ClientRec& client, Access access);
// Any window or pixmap, InputOnly windows included.
DrawableRec* SecurityLookupGeometrable(XID id, ClientRec& client, Access access);
GCRec* SecurityLookupGC(XID id, ClientRec& client, Access access);

inline WindowRec* LookupWindow(XID id, ClientRec& client) { return SecurityLookupWindow(id, client, Access::Unknown); }

inline DrawableRec* LookupDrawable(XID id, ClientRec& client) {
  return SecurityLookupDrawable(id, client, Access::Unknown);
}

// The client that chose the id of an existing resource; null for the server's ids.
ClientRec* LookupClient(XID id, ClientRec& client);

// What a drawing request draws on and with; both are set when the status is Success.
struct DrawTarget {
  Status status = Success;
  DrawableRec* drawable = nullptr;
  GCRec* gc = nullptr;
};

// Looks both up, checks that they match and validates the GC for the drawable.
DrawTarget ValidateDrawableAndGC(ClientRec& client, XID drawableId, XID gcId);

// Makes every client forget the id, which is being freed or given another value: a client that had it as its
// drawable has the root window instead, and one that had it as its GC has no GC.
void FlushClientCaches(XID id);
// The cache of a new client: the root window and no GC.
void CacheRootWindow(ClientRec& client);
// Empties every client's cache and calls `release` for each client GC other than `except`.
void RefreshAllClientGCs(const GCRec* except, void (*release)(GCRec&));

}  // namespace xserver
