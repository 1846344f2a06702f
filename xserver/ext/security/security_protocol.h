// The wire records of the SECURITY extension.
#pragma once

#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/ext/support/version_records.h"

namespace xserver::security {

enum class Minor : uint8_t { QueryVersion, GenerateAuthorization, RevokeAuthorization };

enum EventNumber : uint8_t { kAuthorizationRevoked, kEventCount };
enum ErrorNumber : uint8_t { kBadAuthorization, kBadAuthorizationProtocol, kErrorCount };

inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 0;

// The values of GenerateAuthorization follow the order of these bits.
namespace AuthorizationMask {
inline constexpr Mask Timeout = 1u << 0;
inline constexpr Mask TrustLevel = 1u << 1;
inline constexpr Mask Group = 1u << 2;
inline constexpr Mask EventMask = 1u << 3;
inline constexpr Mask All = (1u << 4) - 1;
}  // namespace AuthorizationMask

inline constexpr Mask kRevocationEvents = 1u << 0;

using QueryVersionReq = ShortVersionReq<Minor::QueryVersion>;
using QueryVersionReply = ShortVersionReply<kMajorVersion, kMinorVersion>;

// Followed by the protocol name and data, each padded, and one word for each bit of the mask.
struct GenerateAuthorizationReq {
  static constexpr Minor kOpcode = Minor::GenerateAuthorization;
  using Tail = uint8_t;
  RequestHeader header;
  uint16_t nameLength;
  uint16_t dataLength;
  Mask valueMask;
};

struct GenerateAuthorizationReply {
  ReplyHeader header{};
  XID authId{};
  uint16_t dataLength{};
  Pad<18> unused{};
};

struct RevokeAuthorizationReq {
  static constexpr Minor kOpcode = Minor::RevokeAuthorization;
  RequestHeader header;
  XID authId;
};

struct AuthorizationRevokedEvent {
  EventType type{};
  Pad<1> unused1{};
  uint16_t sequence{};
  XID authId{};
  Pad<24> unused2{};
};

}  // namespace xserver::security
