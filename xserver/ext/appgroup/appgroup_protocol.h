// The wire records of the XC-APPGROUP extension.
#pragma once

#include "xserver/core/protocol/headers.h"
#include "xserver/ext/support/version_records.h"

namespace xserver::appgroup {

enum class Minor : uint8_t { QueryVersion, Create, Destroy, GetAttr, Query, CreateAssoc, DestroyAssoc };

enum ErrorNumber : uint8_t { kBadAppGroup, kErrorCount };

inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 0;

// The values of Create follow the order of these bits.
namespace GroupAttribute {
inline constexpr Mask SingleScreen = 1u << 0;
inline constexpr Mask DefaultRoot = 1u << 1;
inline constexpr Mask RootVisual = 1u << 2;
inline constexpr Mask DefaultColormap = 1u << 3;
inline constexpr Mask BlackPixel = 1u << 4;
inline constexpr Mask WhitePixel = 1u << 5;
inline constexpr Mask AppGroupLeader = 1u << 6;
inline constexpr Mask All = (1u << 7) - 1;
}  // namespace GroupAttribute

// The kind of outside window that CreateAssoc names.
enum class SystemWindowType : uint16_t { Win32 = 2 };

using QueryVersionReq = ShortVersionReq<Minor::QueryVersion>;
using QueryVersionReply = ShortVersionReply<kMajorVersion, kMinorVersion>;

struct CreateReq {
  static constexpr Minor kOpcode = Minor::Create;
  using Tail = uint32_t;
  RequestHeader header;
  XID group;
  Mask mask;
};

template <Minor Opcode>
struct IdRequest {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  XID id;
};

struct GetAttrReply {
  ReplyHeader header{};
  XID defaultRoot{};
  VisualID rootVisual{};
  XID defaultColormap{};
  Pad<8> unused1{};
  uint8_t singleScreen{};
  uint8_t appGroupLeader{};
  Pad<2> unused2{};
};

struct QueryReply {
  ReplyHeader header{};
  XID group{};
  Pad<20> unused{};
};

struct CreateAssocReq {
  static constexpr Minor kOpcode = Minor::CreateAssoc;
  RequestHeader header;
  XID window;
  SystemWindowType windowType;
  uint16_t systemWindowLength;
  uint32_t systemWindow;  // a window handle, which has 32 significant bits
};

}  // namespace xserver::appgroup
