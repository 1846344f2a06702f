// The wire records of the SYNC extension.
#pragma once

#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"

namespace xserver::sync {

// A signed 64-bit value as two words.
struct WireValue {
  // The shift keeps the sign in the high word and the cast keeps the lower 32 bits: -1 becomes
  // {-1, 0xFFFFFFFF}, and 2^32 + 5 becomes {1, 5}.
  static WireValue From(int64_t value) { return {static_cast<int32_t>(value >> 32), static_cast<uint32_t>(value)}; }
  // The low word is unsigned and widens with zeros, so it cannot disturb the high half: {-1,
  // 0xFFFFFFFF} gives -1 again.
  int64_t Value() const { return int64_t{high} << 32 | low; }

  int32_t high;
  uint32_t low;
};

// These numbers travel on the wire, so the order of the names is part of the protocol.
enum class ValueType : uint32_t { Absolute, Relative };
enum class TestType : uint32_t { PositiveTransition, NegativeTransition, PositiveComparison, NegativeComparison };
enum class AlarmState : uint8_t { Active, Inactive, Destroyed };

// The last name counts the ones before it, and SyncExtensionInit registers that count; a new event
// goes ahead of it.
enum EventNumber : uint8_t { kCounterNotify, kAlarmNotify, kEventCount };
enum ErrorNumber : uint8_t { kBadCounter, kBadAlarm, kErrorCount };

// The values of CreateAlarm and ChangeAlarm follow the order of these bits.
namespace AlarmMask {
inline constexpr Mask Counter = 1u << 0;
inline constexpr Mask ValueType = 1u << 1;
inline constexpr Mask Value = 1u << 2;
inline constexpr Mask TestType = 1u << 3;
inline constexpr Mask Delta = 1u << 4;
inline constexpr Mask Events = 1u << 5;
// Six bits give 64 - 1 = 0x3F. A seventh bit needs this shift raised as well.
inline constexpr Mask All = (1u << 6) - 1;
}  // namespace AlarmMask

enum class Minor : uint8_t {
  Initialize,
  ListSystemCounters,
  CreateCounter,
  SetCounter,
  ChangeCounter,
  QueryCounter,
  DestroyCounter,
  Await,
  CreateAlarm,
  ChangeAlarm,
  QueryAlarm,
  DestroyAlarm,
  SetPriority,
  GetPriority,
};

// Most requests share one of these three layouts.
template <Minor Opcode>
struct IdRequest {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  XID id;
};

// Creating, setting and changing a counter send the same bytes, but the opcode makes each a type
// of its own, so a handler's signature names its request.
template <Minor Opcode>
struct CounterValueRequest {
  static constexpr Minor kOpcode = Opcode;
  RequestHeader header;
  XID id;
  WireValue value;
};

template <Minor Opcode>
struct AlarmValuesRequest {
  static constexpr Minor kOpcode = Opcode;
  using Tail = uint32_t;
  RequestHeader header;
  XID id;
  Mask mask;
};

struct InitializeReq {
  static constexpr Minor kOpcode = Minor::Initialize;
  RequestHeader header;
  // ProcSyncInitialize does not look at this and answers 3.0 to every client.
  Pad<4> clientVersion;
};

struct InitializeReply {
  ReplyHeader header{};
  uint8_t majorVersion = 3;
  uint8_t minorVersion = 0;
  // With 8 bytes of header and 2 of version this fills the 32 bytes that an X reply has at least.
  Pad<22> unused{};
};

struct ListSystemCountersReq {
  static constexpr Minor kOpcode = Minor::ListSystemCounters;
  RequestHeader header;
};

struct ListSystemCountersReply {
  ReplyHeader header{};
  uint32_t count{};
  Pad<20> unused{};
};

struct QueryCounterReply {
  ReplyHeader header{};
  WireValue value{};
  Pad<16> unused{};
};

// Seven words, 28 bytes. An Await request is a bare header followed by a run of these.
struct WaitCondition {
  XID counter;
  ValueType valueType;
  WireValue waitValue;
  TestType testType;
  WireValue eventThreshold;
};

struct AwaitReq {
  static constexpr Minor kOpcode = Minor::Await;
  using Tail = WaitCondition;
  RequestHeader header;
};

// This reply is 40 bytes long, 8 more than the 32 of the other fixed replies here.
struct QueryAlarmReply {
  ReplyHeader header{};
  XID counter{};
  ValueType valueType = ValueType::Absolute;
  WireValue testValue{};
  TestType testType{};
  WireValue delta{};
  uint8_t events{};
  AlarmState state{};
  Pad<2> unused{};
};

struct SetPriorityReq {
  static constexpr Minor kOpcode = Minor::SetPriority;
  RequestHeader header;
  XID id;
  int32_t priority;
};

struct GetPriorityReply {
  ReplyHeader header{};
  int32_t priority{};
  Pad<20> unused{};
};

// An X event is 32 bytes, and the padding fills it up. Both SYNC events have their number in the
// second byte too.
struct CounterNotifyEvent {
  EventType type{};
  uint8_t kind = kCounterNotify;
  uint16_t sequence{};
  XID counter{};
  WireValue waitValue{};
  WireValue counterValue{};
  Time time{};
  uint16_t count{};  // of the events that follow
  uint8_t destroyed{};
  Pad<1> unused{};
};

struct AlarmNotifyEvent {
  EventType type{};
  uint8_t kind = kAlarmNotify;
  uint16_t sequence{};
  XID alarm{};
  WireValue counterValue{};
  WireValue alarmValue{};
  Time time{};
  AlarmState state{};
  Pad<3> unused{};
};

}  // namespace xserver::sync
