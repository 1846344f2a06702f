#include "xserver/core/resources/lookups.h"

#include "xserver/core/records/gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"

namespace xserver {
namespace {

// The drawable and the GC go together, so that a cached pair has always passed the checks.
void ClearCache(ClientRec& client) {
  client.lastDrawable = nullptr;
  client.lastDrawableID = kNone;
  client.lastGC = nullptr;
  client.lastGCID = kNone;
}

// An untrusted client must pass its access hook, which the cache would bypass.
bool DrawableIsCached(const ClientRec& client, XID id) {
  return client.lastDrawable && id == client.lastDrawableID && client.Trusted();
}

void CacheRoot(ClientRec& client, WindowRec& root) {
  client.lastDrawable = &root;
  client.lastDrawableID = root.id;
}

}  // namespace

WindowRec* SecurityLookupWindow(XID id, ClientRec& client, Access access) {
  client.errorValue = id;
  // The cached drawable may have come by another id, such as that of an image buffer, which names no window.
  if (DrawableIsCached(client, id) && client.lastDrawable->id == id)
    return client.lastDrawable->IsWindow() ? &AsWindow(*client.lastDrawable) : nullptr;
  WindowRec* window = SecurityLookupIDByType(client, id, kWindowResource, access);
  if (window && window->type == DrawableType::Window && client.Trusted()) {
    ClearCache(client);
    client.lastDrawable = window;
    client.lastDrawableID = id;
  }
  return window;
}

DrawableRec* SecurityLookupGeometrable(XID id, ClientRec& client, Access access) {
  if (DrawableIsCached(client, id)) return client.lastDrawable;
  return static_cast<DrawableRec*>(SecurityLookupIDByClass(client, id, ResourceClass::Drawable, access));
}

DrawableRec* SecurityLookupDrawable(XID id, ClientRec& client, Access access) {
  DrawableRec* drawable = SecurityLookupGeometrable(id, client, access);
  if (drawable && drawable->type != DrawableType::UndrawableWindow) return drawable;
  client.errorValue = id;
  return nullptr;
}

GCRec* SecurityLookupGC(XID id, ClientRec& client, Access access) {
  if (client.lastGC && id == client.lastGCID && client.Trusted()) return client.lastGC;
  return SecurityLookupIDByType(client, id, kGCResource, access);
}

ClientRec* LookupClient(XID id, ClientRec& client) {
  const bool exists = SecurityLookupIDByClass(client, id, ResourceClass::Any, Access::Read) != nullptr;
  return exists && ClientIndexOf(id) != 0 && !(id & kServerIdBit) ? ClientOf(id) : nullptr;
}

DrawTarget ValidateDrawableAndGC(ClientRec& client, XID drawableId, XID gcId) {
  if (!client.lastGC || gcId != client.lastGCID || drawableId != client.lastDrawableID) {
    DrawableRec* drawable = SecurityLookupGeometrable(drawableId, client, Access::Write);
    if (!drawable) return {BadDrawable};
    GCRec* gc = SecurityLookupGC(gcId, client, Access::Read);
    if (!gc) return {BadGC};
    if (gc->depth != drawable->depth || gc->screen != drawable->screen) return {BadMatch};
    client.lastDrawable = drawable;
    client.lastDrawableID = drawableId;
    client.lastGC = gc;
    client.lastGCID = gcId;
  }
  // Validation may empty the cache, when it runs short of GDI resources.
  const DrawTarget target{Success, client.lastDrawable, client.lastGC};
  if (target.gc->serialNumber != target.drawable->serialNumber) ValidateGC(*target.drawable, *target.gc);
  return target;
}

void FlushClientCaches(XID id) {
  WindowRec* const root = RootWindow();
  for (int index = 0; index < clientTable.currentMaxClients; ++index) {
    ClientRec* client = clientTable.slots[index];
    if (!client) continue;
    const bool drawableGone = client->lastDrawable && (client->lastDrawableID == id || client->lastDrawable->id == id);
    if (drawableGone) {
      // The GC went with a drawable that it was checked against; the root may not match it.
      ClearCache(*client);
      if (root && root->id != id) CacheRoot(*client, *root);
    } else if (client->lastGC && client->lastGCID == id) {
      client->lastGC = nullptr;
      client->lastGCID = kNone;
    }
  }
}

void CacheRootWindow(ClientRec& client) {
  ClearCache(client);
  if (WindowRec* root = RootWindow()) CacheRoot(client, *root);
}

void RefreshAllClientGCs(const GCRec* except, void (*release)(GCRec&)) {
  ForEachClient([&](ClientRec& client) {
    ClearCache(client);
    FindClientResourcesByType(client.index, kGCResource, [&](GCRec& gc, XID) {
      if (&gc != except) release(gc);
    });
  });
}

}  // namespace xserver
