// The wire records of the SHAPE extension.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"

namespace xserver::shape {

// Each value travels as one byte in the records, so the order of the names is part of the
// protocol: Bounding is 0 and Clip is 1.
enum class Kind : uint8_t { Bounding, Clip };
enum class Operation : uint8_t { Set, Union, Intersect, Subtract, Invert };

// A name's place is its minor opcode, from 0 for QueryVersion to 8 for GetRectangles; a name put
// in between would renumber those after it.
enum class Minor : uint8_t {
  QueryVersion,
  Rectangles,
  Mask,
  Combine,
  Offset,
  QueryExtents,
  SelectInput,
  InputSelected,
  GetRectangles,
};

struct QueryVersionReq {
  static constexpr Minor kOpcode = Minor::QueryVersion;
  RequestHeader header;
};

struct QueryVersionReply {
  ReplyHeader header{};
  uint16_t majorVersion = 1;
  uint16_t minorVersion = 0;
  Pad<20> unused{};
};

// The rectangles follow the fixed part as a list of Tail elements. No field counts them, so their
// number has to come from the length of the request.
struct RectanglesReq {
  static constexpr Minor kOpcode = Minor::Rectangles;
  using Tail = Rect;
  RequestHeader header;
  Operation operation;
  Kind kind;
  ClipOrdering ordering;
  Pad<1> unused;
  XID window;
  Point offset;
};

struct MaskReq {
  static constexpr Minor kOpcode = Minor::Mask;
  RequestHeader header;
  Operation operation;
  Kind kind;
  Pad<2> unused;
  XID window;
  Point offset;
  XID bitmap;
};

struct CombineReq {
  static constexpr Minor kOpcode = Minor::Combine;
  RequestHeader header;
  Operation operation;
  Kind kind;
  Kind sourceKind;
  Pad<1> unused;
  XID window;
  Point offset;
  XID source;
};

struct OffsetReq {
  static constexpr Minor kOpcode = Minor::Offset;
  RequestHeader header;
  Kind kind;
  Pad<3> unused;
  XID window;
  Point offset;
};

struct QueryExtentsReq {
  static constexpr Minor kOpcode = Minor::QueryExtents;
  RequestHeader header;
  XID window;
};

// The padding brings the reply to the 32 bytes of a basic X reply: 8 for the header, 4 for the
// flags with their padding, 16 for the two rectangles and 4 at the end.
struct QueryExtentsReply {
  ReplyHeader header{};
  uint8_t boundingShaped{};
  uint8_t clipShaped{};
  Pad<2> unused{};
  Rect bounding{};
  Rect clip{};
  Pad<4> unused2{};
};

struct SelectInputReq {
  static constexpr Minor kOpcode = Minor::SelectInput;
  RequestHeader header;
  XID window;
  uint8_t enable;
  Pad<3> unused;
};

struct InputSelectedReq {
  static constexpr Minor kOpcode = Minor::InputSelected;
  RequestHeader header;
  XID window;
};

struct InputSelectedReply {
  ReplyHeader header{};  // its data byte is the answer
  Pad<24> unused{};
};

struct GetRectanglesReq {
  static constexpr Minor kOpcode = Minor::GetRectangles;
  RequestHeader header;
  XID window;
  Kind kind;
  Pad<3> unused;
};

struct GetRectanglesReply {
  ReplyHeader header{.data = static_cast<uint8_t>(ClipOrdering::YXBanded)};
  uint32_t count{};
  Pad<20> unused{};
};

// An X event takes 32 bytes: the fields up to shaped fill 1 + 1 + 2 + 4 + 8 + 4 + 1 = 21, and the
// padding adds the other 11.
struct NotifyEvent {
  EventType type{};
  Kind kind{};
  uint16_t sequence{};
  XID window{};
  Rect extents{};
  Time time{};
  uint8_t shaped{};
  Pad<11> unused{};
};

}  // namespace xserver::shape
