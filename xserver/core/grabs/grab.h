// The record of a pointer or keyboard grab, active or passive.
#pragma once

#include <bitset>
#include <optional>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/records/cursor.h"

namespace xserver {

struct DeviceIntRec;

inline constexpr uint16_t kAnyKey = 0;  // and any button

// The keys, buttons or modifier combinations that a passive grab covers.
struct DetailRec {
  uint16_t exact = 0;  // one of them, or the value that stands for any
  // With "any": those that are left after some were ungrabbed.
  std::optional<std::bitset<256>> covered{};
};

struct GrabRec {
  XID resource = kNone;  // an id of the owning client
  DeviceIntRec* device = nullptr;
  WindowRec* window = nullptr;
  bool ownerEvents = false;
  GrabMode keyboardMode = GrabMode::Async;
  GrabMode pointerMode = GrabMode::Async;
  Mask eventMask = 0;
  WindowRec* confineTo = nullptr;
  CursorRef cursor{};

  // What activates a passive grab. The modifiers are the core keyboard's.
  EventType type{};
  DetailRec detail{};
  DetailRec modifiers{};

  ClientRec* Client() const { return ClientOf(resource); }
  bool HeldBy(const ClientRec& client) const { return ClientIndexOf(resource) == client.index; }
  bool SameClient(const GrabRec& other) const { return ClientIndexOf(resource) == ClientIndexOf(other.resource); }
};

}  // namespace xserver
