// The wire records of the DEC-XTRAP extension.
#pragma once

#include <array>

#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"

namespace xserver::xtrap {

enum class Minor : uint8_t {
  Reset,
  GetAvailable,
  Config,
  StartTrap,
  StopTrap,
  GetCurrent,
  GetStatistics,
  SimulateXEvent,
  GetVersion,
  GetLastInpTime,
};

enum EventNumber : uint8_t { kDataEvent, kEventCount };
// The errors beyond the extension's first error number.
enum ErrorNumber : uint8_t { kBadStatistics = 4, kBadDevices = 5, kBadScreen = 7, kBadSwap = 8, kErrorCount = 9 };

// The bits of the valid and data flags.
enum class Flag : uint8_t {
  Timestamp = 0,
  Cmd = 1,
  CmdKeyMod = 2,
  Request = 3,
  Event = 4,
  MaxPacket = 5,
  Statistics = 7,
  WinXY = 8,
  GrabServer = 14,
};

inline constexpr uint16_t kRelease = 3;
inline constexpr uint16_t kVersion = 3;
inline constexpr uint16_t kRevision = 0;
inline constexpr uint16_t kProtocol31 = 31;
inline constexpr uint16_t kProtocol32 = 32;
inline constexpr uint16_t kNoPacketLimit = 0xFFFF;
inline constexpr uint16_t kSmallestPacket = 48;
inline constexpr std::array<uint8_t, 4> kSupportedFlags = {0xBF, 0x41, 0, 0};
inline constexpr int kEventTypesTrapped = 7;  // event types 0 to 6
inline constexpr int kEventCounters = 8;

using Flags = std::array<uint8_t, 4>;
using RequestBits = std::array<uint8_t, 32>;
using EventBits = std::array<uint8_t, 4>;

constexpr bool BitOf(std::span<const uint8_t> bits, int n) { return (bits[n / 8] >> (n % 8)) & 1; }
constexpr void SetBit(std::span<uint8_t> bits, int n, bool on) {
  const auto bit = static_cast<uint8_t>(1u << (n % 8));
  bits[n / 8] = static_cast<uint8_t>(on ? bits[n / 8] | bit : bits[n / 8] & ~bit);
}
constexpr bool BitOf(const Flags& flags, Flag flag) { return BitOf(flags, static_cast<int>(flag)); }

// Every request is at least this long.
template <Minor Opcode>
struct PlainReq {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
  Pad<4> unused;
};

template <Minor Opcode>
struct ProtocolReq {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint8_t;
  RequestHeader header;
  uint16_t protocol;
  Pad<2> unused;
};

struct Configuration {
  Flags valid;
  Flags data;
  RequestBits requests;
  EventBits events;
  uint16_t maxPacketSize;
  uint8_t cmdKey;
  Pad<1> unused;
};

struct ConfigReq {
  static constexpr Minor kOpcode = Minor::Config;
  using Tail = uint8_t;
  RequestHeader header;
  Configuration configuration;
};

struct SimulateXEventReq {
  static constexpr Minor kOpcode = Minor::SimulateXEvent;
  using Tail = uint8_t;
  RequestHeader header;
  Pad<4> unused1;
  EventType type;
  uint8_t detail;
  uint8_t screen;
  Pad<1> unused2;
  int16_t x;
  int16_t y;
};

struct GetAvailableReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetAvailable)};
  uint32_t platform = 0;
  uint16_t release = kRelease;
  uint16_t version = kVersion;
  uint16_t revision = kRevision;
  uint16_t maxPacketSize = kNoPacketLimit;
  Flags valid = kSupportedFlags;
  uint32_t majorOpcode{};
  uint32_t eventBase{};
  Pad<10> unused{};
  uint16_t protocol{};
  int16_t pointerX{};
  int16_t pointerY{};
};

// The client's state, kept in the form of its reply.
struct CurrentState {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetCurrent)};
  std::array<uint8_t, 2> stateFlags{};
  Pad<2> unused1{};
  Configuration configuration{};  // the valid flags are always 0
  Pad<4> unused2{};
};

// The longer form that protocol 31 expects.
struct CurrentState31 {
  CurrentState state;
  std::array<uint8_t, 220> unused{};
};

struct Statistics {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetStatistics)};
  Pad<24> unused{};
  std::array<uint32_t, kOpcodeCount> requests{};
  std::array<uint32_t, kEventCounters> events{};
};

struct Statistics31 {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetStatistics)};
  std::array<uint32_t, kOpcodeCount> requests{};
  std::array<uint32_t, kEventTypesTrapped> events{};
};

struct GetVersionReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetVersion)};
  uint16_t release = kRelease;
  uint16_t version = kVersion;
  uint16_t revision = kRevision;
  uint16_t protocol{};
  Pad<16> unused{};
};

struct GetLastInpTimeReply {
  ReplyHeader header{.data = static_cast<uint8_t>(Minor::GetLastInpTime)};
  Time lastInput{};
  Pad<20> unused{};
};

// A piece of a data packet.
struct DataEvent {
  EventType type{};
  uint8_t detail{};
  uint16_t sequence{};
  uint32_t index{};
  std::array<uint8_t, 24> data{};
};

enum class PieceKind : uint8_t { First, More, Last };

enum class PacketType : uint8_t { Event = 1, Request = 2 };

// The header of a data packet, in the server's byte order until it goes to a swapped client.
struct PacketHeader {
  uint32_t count;
  Time timestamp;
  PacketType type;
  uint8_t screen;
  int16_t x;
  int16_t y;
  uint16_t client;
};

inline constexpr size_t kPacketHeaderSize = 16;

}  // namespace xserver::xtrap
