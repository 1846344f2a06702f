/*
 * Serves the core requests that change, delete, read, list and rotate the properties of a window.
 * The handlers check their arguments and look the window up with the access they need before they
 * touch a property, and the security hooks can still refuse access by name. Values are kept in the
 * server's byte order, so 16-bit and 32-bit data from a client of the other order are swapped
 * before ProcChangeProperty runs and swapped again as the reply is written. A read of a value that
 * an LBX proxy holds is stalled instead of answered.
 */
#include <algorithm>
#include <set>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver {
namespace {

// Null for bytes.
SwapProc SwapperOf(int format) {
  if (format == 16) return SwapBytesAs<uint16_t>;
  return format == 32 ? SwapBytesAs<uint32_t> : nullptr;
}

// The status with which the request ends, when the security policy does not let it go on.
std::optional<Status> Refusal(ClientRec& client, WindowRec& window, Atom name, Access access) {
  // Ignore gives Success, which ends the request as if it had worked although nothing was done.
  // ProcGetProperty has to treat that case apart, because its client waits for a reply.
  switch (securityHooks.CheckPropertyAccess(client, window, name, access)) {
    case PropertyVerdict::Ignore:
      return Success;
    case PropertyVerdict::Error:
      return client.Fail(BadAtom, name);
    default:
      return std::nullopt;
  }
}

Status ProcChangeProperty(ClientRec& client, const ChangePropertyReq& request, std::span<uint8_t> tail) {
  UpdateCurrentTime();
  if (request.mode > PropertyMode::Append) return client.Fail(BadValue, request.mode);
  if (request.format != 8 && request.format != 16 && request.format != 32) return client.Fail(BadValue, request.format);
  // In 64 bits because the product can exceed 32: 0x20000000 units of format 32 make 2^34 bits.
  const uint64_t bytes = uint64_t{request.units} * request.format / 8;
  // The data is padded to four bytes on the wire: 5 bytes arrive as a tail of 8. The padding is
  // cut off again when the change is built below.
  if (PadToUnit(bytes) != tail.size()) return BadLength;
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;
  for (const Atom atom : {request.property, request.type}) {
    if (!ValidAtom(atom)) return client.Fail(BadAtom, atom);
  }
  if (const auto status = Refusal(client, *window, request.property, Access::Write)) return *status;
  const PropertyChange change{request.property, request.type, request.format, request.mode,
                              tail.first(static_cast<size_t>(bytes))};
  return LbxChangeWindowProperty(&client, *window, change).status;
}

Status SwapChangeProperty(ClientRec& client) {
  if (const Status status = SwapRequest<ChangePropertyReq>(client)) return status;
  // The format has not been checked yet. An invalid one gets no swapper and passes through, and
  // ProcChangeProperty then answers it with BadValue.
  if (const SwapProc swap = SwapperOf(RequestAs<ChangePropertyReq>(client).format))
    swap(TailBytes<ChangePropertyReq>(client));
  return Success;
}

Status ProcDeleteProperty(ClientRec& client, const DeletePropertyReq& request) {
  UpdateCurrentTime();
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;
  if (!ValidAtom(request.property)) return client.Fail(BadAtom, request.property);
  if (const auto status = Refusal(client, *window, request.property, Access::Destroy)) return *status;
  DeleteProperty(*window, request.property);
  return Success;
}

Status SendValue(ClientRec& client, const GetPropertyReq& request, WindowRec& window, const PropertyRec& property) {
  // Offset and length count four-byte units whatever the format. For 20 bytes of format 8 with
  // offset 2 and length 2, the reply skips 8 bytes, carries the next 8 and reports 4 bytes after.
  // An offset just at the end is allowed and gives an empty value.
  const uint64_t offset = uint64_t{request.longOffset} * kUnitSize;
  if (offset > property.data.size()) return client.Fail(BadValue, request.longOffset);
  const std::span<const uint8_t> rest = std::span{property.data}.subspan(static_cast<size_t>(offset));
  const auto length = static_cast<size_t>(std::min<uint64_t>(rest.size(), uint64_t{request.longLength} * kUnitSize));

  // The property goes only when this read reaches its end, so a client can fetch a long value in
  // parts with `remove` set and lose it with the last part.
  const bool remove = request.remove && length == rest.size();
  if (remove) SendPropertyNotify(window, property.name, PropertyState::Deleted);
  BeginReply(client,
             GetPropertyReply{.format = property.format,
                              .propertyType = property.type,
                              .bytesAfter = static_cast<uint32_t>(rest.size() - length),
                              .units = static_cast<uint32_t>(length / (property.format / 8))},
             length);
  if (length > 0) WriteReplyBytes(client, rest.first(length), SwapperOf(property.format));
  // Waits until the bytes are written because `rest` points into the property. The event went out
  // before the reply, so none is sent here.
  if (remove) DeleteProperty(window, request.property, false);
  return Success;
}

Status ProcGetProperty(ClientRec& client, const GetPropertyReq& request) {
  // A plain read sends no event, so it needs no fresh time stamp.
  if (request.remove) UpdateCurrentTime();
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  if (!ValidAtom(request.property)) return client.Fail(BadAtom, request.property);
  if (request.remove > 1) return client.Fail(BadValue, request.remove);
  if (request.type != kAnyPropertyType && !ValidAtom(request.type)) return client.Fail(BadAtom, request.type);

  PropertyRec* property = FindProperty(*window, request.property);
  // A missing property is not an error; the client gets a reply with the default fields.
  if (!property) return SendReply(client, GetPropertyReply{});
  GetPropertyReply withoutValue{.format = property->format, .propertyType = property->type};
  const Access access = request.remove ? Access::Read | Access::Destroy : Access::Read;
  if (const auto status = Refusal(client, *window, request.property, access)) {
    return *status == Success ? SendReply(client, withoutValue) : *status;
  }
  if (request.type != kAnyPropertyType && request.type != property->type) {
    // On a mismatch the client learns the real type, the format and the full length, 12 bytes for
    // 3 units of format 32, and nothing is deleted. The length comes from `size` because the bytes
    // may be with the proxy.
    withoutValue.bytesAfter = property->size * (property->format / 8u);
    return SendReply(client, withoutValue);
  }
  if (!property->HeldByProxy()) return SendValue(client, request, *window, *property);
  // No reply goes out now; the request is to run again when the value has come from the proxy.
  lbxHooks.StallPropRequest(client, *property);
  return Success;
}

Status ProcListProperties(ClientRec& client, const ListPropertiesReq& request) {
  const WindowRec* window = SecurityLookupWindow(request.window, client, Access::Read);
  if (!window) return BadWindow;
  std::vector<Atom> names;
  if (window->optional) {
    // New properties are put at the front of the list, so the latest comes first.
    for (const PropertyRec& property : window->optional->userProps) names.push_back(property.name);
  }
  return SendReply(client, ListPropertiesReply{.count = static_cast<uint16_t>(names.size())}, names);
}

Status ProcRotateProperties(ClientRec& client, const RotatePropertiesReq& request, std::span<Atom> names) {
  if (names.size() != request.count) return BadLength;
  UpdateCurrentTime();
  WindowRec* window = SecurityLookupWindow(request.window, client, Access::Write);
  if (!window) return BadWindow;

  // Counts the names so that one listed twice can be refused. All checks finish before the first
  // rename, so a request that fails changes nothing.
  const std::multiset<Atom> listed{names.begin(), names.end()};
  std::vector<PropertyRec*> properties;
  for (const Atom name : names) {
    if (!ValidAtom(name)) return client.Fail(BadAtom, name);
    if (const auto status = Refusal(client, *window, name, Access::ReadWrite)) return *status;
    // The pointers are collected up front because FindProperty goes by name, and the names change
    // in the loop below.
    properties.push_back(FindProperty(*window, name));
    if (listed.count(name) > 1 || !properties.back()) return BadMatch;
  }

  // With names A, B, C and a shift of 1, the property A becomes B, B becomes C and C becomes A. An
  // empty list skips Modulo, which would divide by zero, and a shift of 0 sends no events.
  const auto shift = static_cast<size_t>(names.empty() ? 0 : Modulo(request.positions, request.count));
  for (size_t index = 0; shift != 0 && index < names.size(); ++index) {
    SendPropertyNotify(*window, names[index], PropertyState::NewValue);
    properties[index]->name = names[(index + shift) % names.size()];
  }
  return Success;
}

// ChangeProperty alone brings its own swapper, because the width of its data depends on the format
// in the request.
constexpr RequestEntry kRequests[] = {
    Handle<ProcChangeProperty>(SwapChangeProperty),
    Handle<ProcDeleteProperty>(),
    Handle<ProcGetProperty>(),
    Handle<ProcListProperties>(),
    Handle<ProcRotateProperties>(),
};

}  // namespace

void RegisterPropertyRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
