#include "xserver/core/events/selection_masks.h"

#include <algorithm>
#include <new>

#include "xserver/core/events/delivery.h"
#include "xserver/core/grabs/passive_grabs.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

constexpr Mask kAtMostOneClient = EventMask::SubstructureRedirect | EventMask::ResizeRedirect | EventMask::ButtonPress;
constexpr Mask kPropagating = EventMask::KeyPress | EventMask::KeyRelease | EventMask::ButtonPress |
                              EventMask::ButtonRelease | EventMask::PointerMotion | EventMask::Button1Motion |
                              EventMask::Button2Motion | EventMask::Button3Motion | EventMask::Button4Motion |
                              EventMask::Button5Motion | EventMask::ButtonMotion;

// Toolkits give the same few do-not-propagate masks to many windows. Slot 0 is the empty mask.
struct SharedMask {
  Mask mask = 0;
  int users = 0;
};
std::array<SharedMask, 8> sharedMasks;

void LeaveSharedMask(WindowRec& window) {
  if (window.dontPropagate != 0) --sharedMasks[window.dontPropagate].users;
  window.dontPropagate = 0;
}

// 0 when every slot is in use for another mask.
uint8_t SlotFor(Mask mask) {
  uint8_t unused = 0;
  for (uint8_t slot = sharedMasks.size() - 1; slot > 0; --slot) {
    if (sharedMasks[slot].mask == mask) return slot;
    if (sharedMasks[slot].users == 0) unused = slot;
  }
  return unused;
}

OtherClient* FindOtherClient(const WindowRec& window, const ClientRec& client) {
  if (!window.optional) return nullptr;
  for (OtherClient& other : window.optional->otherClients) {
    if (ClientIndexOf(other.resource) == client.index) return &other;
  }
  return nullptr;
}

bool IsCreator(const WindowRec& window, const ClientRec& client) { return ClientIndexOf(window.id) == client.index; }

void EndGrabsOn(const WindowRec& window) {
  for (DeviceIntRec* device : {inputInfo.pointer, inputInfo.keyboard}) {
    const GrabRec* grab = device ? device->ActiveGrab() : nullptr;
    if (grab && (grab->window == &window || grab->confineTo == &window)) device->DeactivateGrab(*device);
  }
}

// Unmapping has moved the sprite off the window already, unless the root itself is going.
void RemoveFromSprite(const WindowRec& window) {
  if (!window.parent) {
    sprite = {};
    return;
  }
  if (sprite.window == &window) sprite.window = window.parent;
  if (!sprite.trace.empty() && sprite.trace.back() == &window) sprite.trace.pop_back();
}

}  // namespace

Status EventSelectForWindow(WindowRec& window, ClientRec& client, Mask mask) {
  if (mask & ~AllEventMaskBits()) return client.Fail(BadValue, mask);
  const Mask oldMask = EventMaskForClient(window, client);
  if (const Mask taken = mask & ~oldMask & kAtMostOneClient & window.AllEventMasks()) {
    const bool wantsToManage =
        !window.parent && (mask & EventMask::SubstructureRedirect) && !(window.eventMask & taken);
    return wantsToManage && windowHooks.RequestWindowManagerHandover(client, mask) ? Success : BadAccess;
  }

  OtherClient* other = FindOtherClient(window, client);
  if (IsCreator(window, client)) {
    window.eventMask = mask;
  } else if (mask == 0) {
    if (other) FreeResource(other->resource);
    return Success;
  } else if (other) {
    other->mask = mask;
  } else {
    const XID resource = FakeClientID(client.index);
    auto& others = MakeWindowOptional(window).otherClients;
    others.insert(others.begin(), {resource, mask});
    if (!AddResource(resource, kOtherClientResource, &window)) return BadAlloc;
  }

  if (MotionHintWindow() == &window && (mask & ~oldMask & EventMask::PointerMotionHint) && !inputInfo.pointer->grab) {
    SetMotionHintWindow(nullptr);
  }
  RecalculateDeliverableEvents(window);
  return Success;
}

Mask EventMaskForClient(const WindowRec& window, const ClientRec& client) {
  if (IsCreator(window, client)) return window.eventMask;
  const OtherClient* other = FindOtherClient(window, client);
  return other ? other->mask : 0;
}

void OtherClientGone(WindowRec& window, XID id) {
  const auto hasId = [id](const OtherClient& other) { return other.resource == id; };
  if (!window.optional || std::erase_if(window.optional->otherClients, hasId) == 0) {
    ReportServerFatalError(Message::ClientNotOnEventList);
  }
  RecalculateDeliverableEvents(window);
  CheckWindowOptionalNeed(window);
}

Status EventSuppressForWindow(WindowRec& window, ClientRec& client, Mask mask, bool& checkOptional) {
  if ((mask & ~kPropagating) && !SettingOn(Setting::PermitOldBugs)) return client.Fail(BadValue, mask);
  const uint8_t oldSlot = window.dontPropagate;
  LeaveSharedMask(window);
  const uint8_t slot = mask != 0 ? SlotFor(mask) : 0;
  if (slot != 0 || mask == 0) {
    if (slot != 0) {
      sharedMasks[slot].mask = mask;
      ++sharedMasks[slot].users;
      window.dontPropagate = slot;
    }
    if (window.optional) {
      window.optional->dontPropagateMask = mask;
      checkOptional = true;
    }
  } else {
    // Every slot holds another mask; this one is the window's own.
    try {
      MakeWindowOptional(window).dontPropagateMask = mask;
    } catch (const std::bad_alloc&) {
      window.dontPropagate = oldSlot;
      if (oldSlot != 0) ++sharedMasks[oldSlot].users;
      return BadAlloc;
    }
  }
  RecalculateDeliverableEvents(window);
  return Success;
}

Mask DontPropagateMask(const WindowRec& window) {
  return window.optional ? window.optional->dontPropagateMask : SharedDontPropagateMask(window);
}

Mask SharedDontPropagateMask(const WindowRec& window) { return sharedMasks[window.dontPropagate].mask; }

void ResetDontPropagateMasks() { sharedMasks = {}; }

void RecalculateDeliverableEvents(WindowRec& top) {
  if (top.optional) {
    top.optional->otherEventMasks = 0;
    for (const OtherClient& other : top.optional->otherClients) top.optional->otherEventMasks |= other.mask;
  }
  TraverseTree(top, [](WindowRec& window) {
    const Mask inherited =
        window.parent ? window.parent->deliverableEvents & kPropagating & ~DontPropagateMask(window) : 0;
    const auto deliverable = static_cast<uint16_t>(window.AllEventMasks() | inherited);
    return std::exchange(window.deliverableEvents, deliverable) == deliverable ? Walk::SkipChildren : Walk::Children;
  });
}

void DeleteWindowFromAnyEvents(WindowRec& window, bool freeResources) {
  EndGrabsOn(window);
  RevertFocusFrom(window);
  if (MotionHintWindow() == &window) SetMotionHintWindow(nullptr);
  if (!freeResources) return;

  RemoveFromSprite(window);
  LeaveSharedMask(window);
  DeletePassiveGrabsConfinedTo(window);
  while (window.optional && !window.optional->otherClients.empty())
    FreeResource(window.optional->otherClients.front().resource);
  while (window.optional && !window.optional->passiveGrabs.empty())
    FreeResource(window.optional->passiveGrabs.front()->resource);
}

}  // namespace xserver
