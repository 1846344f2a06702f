/*
 * Keeps the passive key and button grabs of windows and turns a press into an active grab when one
 * of them matches. A grab lives on the heap, is listed on its window and is registered as a
 * resource; freeing that resource ends in DeletePassiveGrab, which unlists and deletes it. Key and
 * modifiers are each an exact value or a wildcard that may have holes. Ungrabbing a part of a
 * wildcard makes such a hole, and can split one grab into two.
 */
#include "xserver/core/grabs/passive_grabs.h"

#include <algorithm>

#include "xserver/core/events/delivery.h"
#include "xserver/core/grabs/active_grabs.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/input/crossing.h"
#include "xserver/core/input/device_events.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/window_attributes.h"

namespace xserver {
namespace {

constexpr uint16_t kAnyModifier = KeyButtonMask::AnyModifier;

// Pointers only: RegisterGrab adds each grab that has a confineTo window, and DeletePassiveGrab
// takes it out before deleting it.
std::vector<GrabRec*> confiningGrabs;

// True when `first` takes in all of `second`. A wildcard without `covered` takes in everything;
// one with holes takes in an exact value whose bit is still set, but no other wildcard.
bool Supersedes(const DetailRec& first, const DetailRec& second, uint16_t any) {
  if (first.exact != any) return first.exact == second.exact;
  return !first.covered || (second.exact != any && first.covered->test(second.exact));
}

bool GrabSupersedesSecond(const GrabRec& first, const GrabRec& second) {
  return Supersedes(first.modifiers, second.modifiers, kAnyModifier) &&
         Supersedes(first.detail, second.detail, kAnyKey);
}

// Tests for overlap, not equality: in either dimension, either side may be the wider one. Any key
// with modifiers 1 overlaps key 38 with any modifier, since both take key 38 with modifiers 1.
bool GrabMatchesSecond(const GrabRec& first, const GrabRec& second) {
  const auto meet = [](const DetailRec& a, const DetailRec& b, uint16_t any) {
    return Supersedes(a, b, any) || Supersedes(b, a, any);
  };
  return first.device == second.device && first.type == second.type && meet(first.detail, second.detail, kAnyKey) &&
         meet(first.modifiers, second.modifiers, kAnyModifier);
}

void Uncover(DetailRec& detail, uint16_t value) {
  // The first hole turns a plain wildcard into a full bit set, from which the value is then
  // cleared.
  if (!detail.covered) detail.covered.emplace().set();
  if (value < detail.covered->size()) detail.covered->reset(value);
}

std::span<GrabRec* const> PassiveGrabsOf(const WindowRec& window) {
  if (!window.optional) return {};
  return window.optional->passiveGrabs;
}

Status RegisterGrab(GrabRec wanted) {
  GrabRec* grab = new GrabRec{std::move(wanted)};
  // The id passed in serves only to name the client. The copy that Subtract registers still
  // carries the id of the grab it was split from, so it needs its own.
  grab->resource = FakeClientID(ClientIndexOf(grab->resource));
  auto& grabs = MakeWindowOptional(*grab->window).passiveGrabs;
  // In front, so that the newest grab is tried first.
  grabs.insert(grabs.begin(), grab);
  if (grab->confineTo) confiningGrabs.push_back(grab);
  return AddResource(grab->resource, kPassiveGrabResource, grab) ? Success : BadAlloc;
}

// The minuend covers a part of the grab, but not all of it.
void Subtract(GrabRec& grab, const GrabRec& minuend) {
  const bool anyKey = grab.detail.exact == kAnyKey;
  const bool anyModifier = grab.modifiers.exact == kAnyModifier;
  // One hole is enough here: key 38 with any modifier, less key 38 with modifiers 4, only loses
  // modifiers 4.
  if (anyModifier && (!anyKey || minuend.detail.exact == kAnyKey))
    return Uncover(grab.modifiers, minuend.modifiers.exact);

  Uncover(grab.detail, minuend.detail.exact);
  // Any key with any modifier, less key 38 with modifiers 4: the hole at 38 also dropped 38 with
  // all other modifiers, so a second grab has to bring those back.
  if (!anyModifier || minuend.modifiers.exact == kAnyModifier) return;
  // That one key stays grabbed with the other modifiers.
  GrabRec rest = grab;
  rest.detail = {minuend.detail.exact};
  Uncover(rest.modifiers, minuend.modifiers.exact);
  RegisterGrab(std::move(rest));
}

bool CheckPassiveGrabsOnWindow(WindowRec& window, DeviceIntRec& device, const DeviceEvent& event) {
  const KeyClassRec& keys = *inputInfo.keyboard->key;
  const GrabRec press{.device = &device,
                      .type = event.type,
                      .detail = {event.detail},
                      .modifiers = {event.type == EventType::KeyPress ? keys.previousState : keys.state}};
  for (const GrabRec* grab : PassiveGrabsOf(window)) {
    if (!GrabMatchesSecond(*grab, press) || !CanConfineTo(grab->confineTo)) continue;
    // A refusal ends the search on this window only; CheckDeviceGrabs goes on to the next.
    if (!securityHooks.CheckDeviceAccess(*ClientOf(window.id), device, false)) return false;
    device.activatingKey = event.detail;
    device.ActivateGrab(device, *grab, currentTime, true);
    DeliverToGrabWindow(*grab, event, EventFilter(event.type));
    // The activation may have frozen the device; the press is then kept so that AllowEvents can
    // replay it.
    if (device.sync.state == SyncState::FrozenNoEvent) {
      device.sync.state = SyncState::FrozenWithEvent;
      device.sync.event = event;
    }
    return true;
  }
  return false;
}

}  // namespace

Status AddPassiveGrabToList(GrabRec grab) {
  for (const GrabRec* other : PassiveGrabsOf(*grab.window)) {
    if (GrabMatchesSecond(grab, *other) && !grab.SameClient(*other)) return BadAccess;
  }
  return RegisterGrab(std::move(grab));
}

void DeletePassiveGrabFromList(const GrabRec& minuend) {
  const auto grabs = PassiveGrabsOf(*minuend.window);
  // Walks a copy, because freeing a grab erases from the window's list and Subtract may insert
  // into it.
  for (GrabRec* grab : std::vector<GrabRec*>{grabs.begin(), grabs.end()}) {
    if (!grab->SameClient(minuend) || !GrabMatchesSecond(*grab, minuend)) continue;
    if (GrabSupersedesSecond(minuend, *grab)) {
      FreeResource(grab->resource);
    } else {
      Subtract(*grab, minuend);
    }
  }
}

void DeletePassiveGrab(GrabRec& grab, XID) {
  std::erase(grab.window->optional->passiveGrabs, &grab);
  CheckWindowOptionalNeed(*grab.window);
  if (grab.confineTo) std::erase(confiningGrabs, &grab);
  delete &grab;
}

void DeletePassiveGrabsConfinedTo(const WindowRec& window) {
  // Backwards, because FreeResource erases the entry from this same vector: only entries already
  // visited move.
  for (size_t index = confiningGrabs.size(); index-- > 0;) {
    if (confiningGrabs[index]->confineTo == &window) FreeResource(confiningGrabs[index]->resource);
  }
}

bool CheckDeviceGrabs(DeviceIntRec& device, const DeviceEvent& event, size_t checkFirst) {
  // `buttonsDown` already counts this press, so only the first button to go down activates a grab.
  if (event.type == EventType::ButtonPress && device.button->buttonsDown != 1) return false;
  std::vector<WindowRec*> path = sprite.trace;
  if (device.focus) {
    const Focus focus = device.focus->target;
    if (focus.IsNone()) return false;
    // Below the focus window the search goes on only where the pointer is.
    if (focus.window && std::ranges::count(path, focus.window) == 0) path = PathDownTo(nullptr, focus.window);
  }
  // Outermost first, so a grab on an ancestor wins over one on its descendant.
  for (size_t depth = checkFirst; depth < path.size(); ++depth) {
    if (CheckPassiveGrabsOnWindow(*path[depth], device, event)) return true;
  }
  return false;
}

}  // namespace xserver
