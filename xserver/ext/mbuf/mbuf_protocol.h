// The wire records of the Multi-Buffering extension.
#pragma once

#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"

namespace xserver::mbuf {

// The values are the minor opcodes on the wire, counted from 0 by position: GetBufferInfo is 8,
// and reordering the names would change the protocol.
enum class Minor : uint8_t {
  GetBufferVersion,
  CreateImageBuffers,
  DestroyImageBuffers,
  DisplayImageBuffers,
  SetMBufferAttributes,
  GetMBufferAttributes,
  SetBufferAttributes,
  GetBufferAttributes,
  GetBufferInfo,
};

// Offsets from the bases that AddExtension gives, not final codes. The counts stay last, as they
// tell how many codes to reserve.
enum EventNumber : uint8_t { kClobberNotify, kUpdateNotify, kEventCount };
enum ErrorNumber : uint8_t { kBadBuffer, kErrorCount };

// ProcCreateImageBuffers refuses values above Copied, and hints above Static, so a name added at
// the end needs those tests changed.
enum class UpdateAction : uint8_t { Undefined, Background, Untouched, Copied };
enum class UpdateHint : uint8_t { Frequent, Intermittent, Static };

inline constexpr uint8_t kMajorVersion = 1;
inline constexpr uint8_t kMinorVersion = 0;

namespace BufferEventMask {
// The extension's two bits lie just above the highest core event mask bit, 0x01000000.
inline constexpr Mask ClobberNotify = 0x02000000;
inline constexpr Mask UpdateNotify = 0x04000000;
inline constexpr Mask Accepted = EventMask::Exposure | ClobberNotify | UpdateNotify;
}  // namespace BufferEventMask

inline constexpr Mask kUpdateHintBit = 1u << 0;  // of SetMBufferAttributes
inline constexpr Mask kEventMaskBit = 1u << 0;   // of SetBufferAttributes

struct GetBufferVersionReq {
  static constexpr Minor kOpcode = Minor::GetBufferVersion;
  RequestHeader header;
};

// Padded to X's fixed 32 bytes: 8 for the header, then 1 + 1 + 22. The other replies here add up
// the same way.
struct GetBufferVersionReply {
  ReplyHeader header{};
  uint8_t majorVersion = kMajorVersion;
  uint8_t minorVersion = kMinorVersion;
  Pad<22> unused{};
};

struct CreateImageBuffersReq {
  static constexpr Minor kOpcode = Minor::CreateImageBuffers;
  using Tail = XID;
  RequestHeader header;
  XID window;
  UpdateAction updateAction;
  UpdateHint updateHint;
  Pad<2> unused;
};

struct CreateImageBuffersReply {
  ReplyHeader header{};
  uint16_t numberBuffers{};
  Pad<22> unused{};
};

// Requests that carry a single id share this layout; Opcode makes each a type of its own, so each
// handler is tied to one request.
template <Minor Opcode>
struct IdRequest {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  XID id;
};

struct DisplayImageBuffersReq {
  static constexpr Minor kOpcode = Minor::DisplayImageBuffers;
  using Tail = XID;
  RequestHeader header;
  uint16_t minDelay;
  uint16_t maxDelay;
};

// The tail holds one value for each bit set in valueMask, which the handlers check by counting
// bits.
template <Minor Opcode>
struct SetAttributesReq {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint32_t;
  RequestHeader header;
  XID id;
  Mask valueMask;
};

struct GetMBufferAttributesReply {
  ReplyHeader header{};
  uint16_t displayedBuffer{};
  UpdateAction updateAction{};
  UpdateHint updateHint{};
  uint8_t windowMode{};
  Pad<19> unused{};
};

struct GetBufferAttributesReply {
  ReplyHeader header{};
  XID window{};
  Mask eventMask{};
  uint16_t bufferIndex{};
  uint8_t side{};
  Pad<13> unused{};
};

struct GetBufferInfoReply {
  ReplyHeader header{};
  uint16_t normalInfo{};
  uint16_t stereoInfo{};
  Pad<20> unused{};
};

// Takes 4 + 2 + 1 + 1 = 8 bytes, so entries follow each other without breaking the 4-byte
// alignment.
struct BufferInfo {
  VisualID visual;
  uint16_t maxBuffers;
  uint8_t depth;
  Pad<1> unused;
};

// An event is 32 bytes too: 1 + 1 + 2 + 4 + 1 + 23.
struct ClobberNotifyEvent {
  EventType type{};
  Pad<1> unused1{};
  uint16_t sequence{};
  XID buffer{};
  uint8_t state{};
  Pad<23> unused2{};
};

struct UpdateNotifyEvent {
  EventType type{};
  Pad<1> unused1{};
  uint16_t sequence{};
  XID buffer{};
  Time timeStamp{};
  Pad<20> unused2{};
};

}  // namespace xserver::mbuf
