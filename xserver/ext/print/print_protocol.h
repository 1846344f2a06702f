// The wire records of the ZYV_XPrint extension.
#pragma once

#include <array>

#include "xserver/core/protocol/headers.h"

namespace xserver::print {

// The values count up from 0 and go over the wire, so QueryVersion is 0 and NoOp is 10; a name
// inserted in the middle would renumber those after it.
enum class Minor : uint8_t {
  QueryVersion,
  Enable,
  CreateJob,
  WriteJob,
  SetJobValue,
  EndJob,
  ListPrinters,
  GetJobAttributes,
  Echo,
  Test,
  NoOp,
};

enum EventNumber : uint8_t { kEventCount = 1 };  // reserved, never sent

enum class PrintMode : int32_t { Off, Open, WithAccessText };

inline constexpr uint32_t kMajorVersion = 1;
inline constexpr uint32_t kMinorVersion = 4;
inline constexpr uint32_t kTestAnswer = 5;
inline constexpr char kTestText[] = "Zort";

enum class EnableResult : uint32_t { Accepted, Refused };

namespace JobFlag {
// Each flag is a bit of its own, so they combine: 0xA2 is a text job, landscape, with horizontal
// duplex.
inline constexpr uint32_t Text = 0x2;
inline constexpr uint32_t Raw = 0x8;
inline constexpr uint32_t Portrait = 0x10;
inline constexpr uint32_t Landscape = 0x20;
inline constexpr uint32_t Simplex = 0x40;
inline constexpr uint32_t DuplexHorizontal = 0x80;
inline constexpr uint32_t DuplexVertical = 0x100;
}  // namespace JobFlag

// The device values of a job, in the order of GetJobAttributes.
struct DeviceValues {
  // PrintJob::OpenText fills these by position, so a change of order here must be made there too.
  int32_t horizontalSize = 0;
  int32_t verticalSize = 0;
  int32_t aspectX = 0;
  int32_t aspectY = 0;
  int32_t horizontalResolution = 0;
  int32_t verticalResolution = 0;
  int32_t bitsPerPixel = 0;
};

template <Minor Opcode>
struct BareReq {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
};

template <Minor Opcode>
struct TailReq {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
};

template <Minor Opcode>
struct WordReq {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  uint32_t word;
};

template <Minor Opcode>
struct WordTailReq {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
  uint32_t word;
};

struct CreateJobReq {
  static constexpr Minor kOpcode = Minor::CreateJob;
  using Tail = uint8_t;  // the printer's name and its NUL
  RequestHeader header;
  XID job;
  uint32_t flags;
  uint32_t copies;
};

struct WriteJobReq {
  static constexpr Minor kOpcode = Minor::WriteJob;
  using Tail = uint8_t;
  RequestHeader header;
  XID job;
  // X request lengths count four-byte units, so the tail may end in padding; this gives the exact
  // number of bytes.
  uint32_t byteCount;
};

struct SetJobValueReq {
  static constexpr Minor kOpcode = Minor::SetJobValue;
  RequestHeader header;
  XID job;
  uint32_t value;
};

// The 8-byte header, two words and 16 bytes of padding make up the 32 bytes of a basic X reply.
template <Minor Opcode>
struct Reply {
  ReplyHeader header{.data = static_cast<uint8_t>(Opcode)};
  uint32_t first{};
  uint32_t second{};
  Pad<16> unused{};
};

struct ListPrintersReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::ListPrinters)};
  uint16_t count{};
  Pad<22> unused{};
};

// Flags and seven values take 32 bytes after the header, 40 in all, so the reply runs two words
// past the basic 32 bytes.
struct GetJobAttributesReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetJobAttributes)};
  uint32_t flags{};
  DeviceValues values{};
};

}  // namespace xserver::print
