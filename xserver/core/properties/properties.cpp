/*
 * Stores the properties of a window as a list in its optional part, which may be absent.
 * LbxChangeWindowProperty decides whether a change replaces or extends the old value, takes back a
 * property it could not fill, and then informs the window hooks and, if asked, the interested
 * clients. A value may also stay with an LBX proxy, in which case the property here carries a tag
 * and a size. Replacing, extending or deleting a value gives up its old tag.
 */
#include "xserver/core/properties/properties.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/windows/window_attributes.h"

namespace xserver {
namespace {

bool IsTextual(Atom type) { return type == XA_STRING || type == XA_COMPOUND_TEXT || type == XA_TEXT; }

// Text types may be mixed, so STRING data can be appended to COMPOUND_TEXT. Extend leaves the type
// alone, so the property keeps the one it had.
bool CanExtend(const PropertyRec& property, const PropertyChange& change) {
  return property.format == change.format &&
         (property.type == change.type || (IsTextual(property.type) && IsTextual(change.type)));
}

void DropTag(PropertyRec& property) {
  if (property.tagId != 0) lbxHooks.DeleteTag(property.tagId);
  property.tagId = 0;
  property.ownerProxy = 0;
}

void CountUnits(PropertyRec& property) {
  // The size is in units of the format: 12 bytes of format 32 are 3 units. The format must be 8,
  // 16 or 32, since anything below 8 would divide by zero.
  property.size = static_cast<uint32_t>(property.data.size() / (property.format / 8));
}

// The new value is made and its tag taken before anything of the old one goes, so that a failure leaves the
// property as it was.
bool Replace(ClientRec* client, PropertyRec& property, const PropertyChange& change) {
  std::vector<uint8_t> data{change.data.begin(), change.data.end()};
  // Clearing both fields keeps the old tag out of the hook's way; a refusal puts them back.
  const uint32_t oldTag = std::exchange(property.tagId, 0);
  const uint16_t oldOwner = std::exchange(property.ownerProxy, 0);
  if (change.unitsHeldByProxy &&
      !lbxHooks.SavePropertyTag(*client, property, uint64_t{*change.unitsHeldByProxy} * change.format / 8)) {
    property.tagId = oldTag;
    property.ownerProxy = oldOwner;
    return false;
  }
  if (oldTag != 0) lbxHooks.DeleteTag(oldTag);
  property.data = std::move(data);
  property.type = change.type;
  property.format = change.format;
  property.fromClipboard = change.fromClipboard;
  CountUnits(property);
  // CountUnits has counted `data`, but a value held by the proxy is not there, so the size the
  // client gave takes its place.
  if (change.unitsHeldByProxy) property.size = *change.unitsHeldByProxy;
  return true;
}

bool Extend(PropertyRec& property, const PropertyChange& change) {
  std::vector<uint8_t>& data = property.data;
  // Written as a subtraction so that the check itself cannot overflow. The total has to fit 32
  // bits, as `size` does.
  if (change.data.size() > std::numeric_limits<uint32_t>::max() - data.size()) return false;
  data.insert(change.mode == PropertyMode::Prepend ? data.begin() : data.end(), change.data.begin(), change.data.end());
  // The tag stood for the value before the extension, so it is no longer right.
  DropTag(property);
  property.fromClipboard = change.fromClipboard;
  CountUnits(property);
  return true;
}

void Remove(WindowRec& window, Atom name) {
  window.optional->userProps.remove_if([name](const PropertyRec& property) { return property.name == name; });
  // Treat the optional part, and pointers to properties in it, as gone after this call.
  CheckWindowOptionalNeed(window);
}

}  // namespace

PropertyRec* FindProperty(const WindowRec& window, Atom name) {
  if (!window.optional) return nullptr;
  auto& properties = window.optional->userProps;
  const auto found = std::ranges::find(properties, name, &PropertyRec::name);
  return found == properties.end() ? nullptr : &*found;
}

// A view into the property's own bytes, not a copy: it ends when the property is changed or
// deleted.
std::span<const uint32_t> PropertyWords(const PropertyRec* property) {
  if (!property || property->format != 32) return {};
  return ListOf<uint32_t>(std::span<const uint8_t>{property->data});
}

PropertyChangeResult LbxChangeWindowProperty(ClientRec* client, WindowRec& window, const PropertyChange& change) {
  PropertyRec* property = FindProperty(window, change.name);
  const bool isNew = !property;
  bool extend = property && change.mode != PropertyMode::Replace;
  if (extend && !CanExtend(*property, change)) {
    // A client cannot know what the clipboard bridge has left there.
    if (!property->fromClipboard) return {BadMatch};
    extend = false;
  }
  // Extending needs the old bytes, which the proxy has. A client's request can wait for them, but
  // a change by the server itself has no request to run again and fails.
  if (extend && property->HeldByProxy()) {
    if (!client) return {BadMatch};
    lbxHooks.StallPropRequest(*client, *property);
    return {.stalled = true};
  }

  if (isNew) {
    property = &MakeWindowOptional(window).userProps.emplace_front();
    property->name = change.name;
  }
  if (!(extend ? Extend(*property, change) : Replace(client, *property, change))) {
    // Without this a failed creation would leave an empty property that clients could list.
    if (isNew) Remove(window, change.name);
    return {BadAlloc};
  }

  // Read before the hook and the event, so that the result does not depend on what they do with
  // the property.
  const uint32_t tag = property->tagId;
  windowHooks.PropertyChanged(window, *property);
  if (change.sendEvent) SendPropertyNotify(window, change.name, PropertyState::NewValue);
  return {.tag = tag};
}

void SendPropertyNotify(WindowRec& window, Atom name, PropertyState state) {
  DeliverEvents(
      window, PropertyNotifyEvent{.window = window.id, .atom = name, .time = currentTime.milliseconds, .state = state});
}

// Deleting a property that does not exist does nothing and sends no event.
void DeleteProperty(WindowRec& window, Atom name, bool sendEvent) {
  PropertyRec* property = FindProperty(window, name);
  if (!property) return;
  DropTag(*property);
  Remove(window, name);
  if (sendEvent) SendPropertyNotify(window, name, PropertyState::Deleted);
}

void DeleteAllWindowProperties(WindowRec& window) {
  if (!window.optional) return;
  for (PropertyRec& property : window.optional->userProps) {
    DropTag(property);
    // The events go out while the list is still whole; it is emptied in one step after the loop,
    // so nothing is removed during the walk.
    SendPropertyNotify(window, property.name, PropertyState::Deleted);
  }
  window.optional->userProps.clear();
}

}  // namespace xserver
