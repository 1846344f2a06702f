// The parts of a resource id, and the kinds of access that a lookup declares.
#pragma once

#include "xserver/core/protocol/types.h"

namespace xserver {

inline constexpr int kMaxClients = 128;
inline constexpr int kClientIdShift = 22;
inline constexpr XID kResourceIdMask = 0x3FFFFF;
inline constexpr XID kServerIdBit = 0x20000000;  // the server chose the id on the client's behalf

constexpr int ClientIndexOf(XID id) { return static_cast<int>(id >> kClientIdShift) & (kMaxClients - 1); }

enum class Access : uint8_t { Unknown = 0, Read = 1, Write = 2, ReadWrite = 3, Destroy = 4 };

constexpr Access operator|(Access a, Access b) { return Access(static_cast<uint8_t>(a) | static_cast<uint8_t>(b)); }

constexpr bool Includes(Access access, Access part) {
  return (static_cast<uint8_t>(access) & static_cast<uint8_t>(part)) != 0;
}

// A type number in the low bits, class bits in the high ones.
using TypeWord = uint32_t;

namespace ResourceClass {
inline constexpr TypeWord Cached = 0x80000000;  // may sit in a client's lookup cache
inline constexpr TypeWord Drawable = 0x40000000;
inline constexpr TypeWord NeverRetain = 0x20000000;  // goes with the connection in any case
inline constexpr TypeWord Any = 0xFFFFFFFF;
}  // namespace ResourceClass

}  // namespace xserver
