#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

enum Minor : uint8_t {
  kInitialize,
  kListSystemCounters,
  kCreateCounter,
  kSetCounter,
  kChangeCounter,
  kQueryCounter,
  kDestroyCounter,
  kAwait,
  kCreateAlarm,
  kChangeAlarm,
  kQueryAlarm,
  kDestroyAlarm,
  kSetPriority,
  kGetPriority,
};
enum TestType : uint32_t { kPositiveTransition, kNegativeTransition, kPositiveComparison, kNegativeComparison };
enum AlarmState : uint8_t { kActive, kInactive, kDestroyed };
constexpr uint32_t kAllButEvents = 0x1F;
constexpr uint32_t kEvents = 0x20;

base::ByteWriter Value(base::ByteWriter out, int64_t value) { return out.U32(value >> 32).U32(value); }
int64_t ValueAt(const XPacket& packet, size_t offset) {
  return uint64_t{packet.U32(offset)} << 32 | packet.U32(offset + 4);
}

class Sync : public ExtensionTest {
 protected:
  base::ByteWriter IdAndValue(uint32_t id, int64_t value) const { return Value(client_.Body().U32(id), value); }

  uint32_t NewCounter(int64_t value) {
    const uint32_t id = client_.NewId();
    EXPECT_EQ(client_.CheckMinor(kCreateCounter, IdAndValue(id, value)).ErrorCode(), 0);
    return id;
  }

  uint32_t ServerTime() { return client_.AskMinor(kListSystemCounters, client_.Body()).U32(32); }

  // The fields of a wait condition, which are those of an alarm too.
  base::ByteWriter Trigger(uint32_t counter, int64_t value, uint32_t test, int64_t last, bool relative = false) const {
    return Value(Value(client_.Body().U32(counter).U32(relative), value).U32(test), last);
  }

  uint32_t NewAlarm(const base::ByteWriter& trigger) {
    const uint32_t id = client_.NewId();
    client_.SendMinor(kCreateAlarm, client_.Body().U32(id).U32(kAllButEvents).Bytes(trigger.View()));
    return id;
  }

  ExtensionClient client_ = Connect("SYNC");
};

INSTANTIATE_TEST_SUITE_P(, Sync, kBothByteOrders);

TEST_P(Sync, CountersAndPriorities) {
  EXPECT_EQ(client_.AskMinor(kInitialize, client_.Body().U32(0)).U8(8), 3);
  const XPacket list = client_.AskMinor(kListSystemCounters, client_.Body());
  EXPECT_EQ(std::tuple(list.U32(4), list.U32(8), ValueAt(list, 36), list.Text(46, list.U16(44))),
            std::tuple(6, 1, 4, "SERVERTIME"));
  EXPECT_EQ(client_.CheckMinor(kSetCounter, IdAndValue(ServerTime(), 0)).ErrorCode(), XCB_ACCESS);

  const uint32_t counter = NewCounter(INT64_MAX - 1);
  EXPECT_EQ(client_.CheckMinor(kChangeCounter, IdAndValue(counter, 1)).ErrorCode(), 0);
  EXPECT_EQ(client_.CheckMinor(kChangeCounter, IdAndValue(counter, 1)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(ValueAt(client_.AskMinor(kQueryCounter, client_.Body().U32(counter)), 8), INT64_MAX);

  client_.SendMinor(kSetPriority, client_.Body().U32(counter).I32(-3));
  EXPECT_EQ(client_.AskMinor(kGetPriority, client_.Body().U32(0)).At(8).I32(), -3);
  client_.SendMinor(kDestroyCounter, client_.Body().U32(counter));
  EXPECT_EQ(client_.AskMinor(kGetPriority, client_.Body().U32(counter)).ErrorCode(), XCB_MATCH);
  EXPECT_EQ(client_.AskMinor(kQueryCounter, client_.Body().U32(counter)).ErrorCode(), client_.Error(0));
}

TEST_P(Sync, AnAwaitHoldsItsClientUntilACounterMovesOrGoes) {
  const uint32_t counter = NewCounter(0);
  ExtensionClient waiter = Connect("SYNC");
  const base::ByteWriter reachesFive = Trigger(counter, 5, kPositiveComparison, 0);
  EXPECT_EQ(
      waiter.CheckMinor(kAwait, base::ByteWriter(reachesFive).Bytes(Trigger(counter, 5, 4, 0).View())).ErrorValue(), 4);

  // Both requests travel together, so the Await has been run when the first one's reply is here.
  const auto await = [&](const base::ByteWriter& conditions) {
    const uint8_t opcode = waiter.QueryExtension("SYNC").U8(9);
    base::ByteWriter requests = waiter.Body().U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1);
    requests.U8(opcode).U8(kAwait).U16(1 + conditions.Size() / 4).Bytes(conditions.View());
    waiter.SendBytes(requests.U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1).View());
    EXPECT_TRUE(waiter.Read().IsReply());
  };
  await(base::ByteWriter(reachesFive)
            .Bytes(Trigger(counter, 5, kPositiveTransition, 0).View())
            .Bytes(Trigger(counter, 5, kPositiveTransition, 1).View()));
  for (const int value : {4, 5}) client_.SendMinor(kSetCounter, IdAndValue(counter, value));
  for (const int following : {1, 0}) {
    const XPacket event = waiter.Read();
    EXPECT_EQ(std::tuple(event.U8(0), event.U32(4), ValueAt(event, 16), event.U16(28)),
              std::tuple(waiter.Event(0), counter, 5, following));
  }
  EXPECT_TRUE(waiter.Read().IsReply());

  waiter = Connect("SYNC");
  await(Trigger(counter, -1, kNegativeComparison, 0));
  client_.Connection().Close();
  EXPECT_EQ(waiter.Read().U8(30), 1);
  EXPECT_TRUE(waiter.Read().IsReply());
}

TEST_P(Sync, AnAlarmMovesOnInOneStep) {
  const struct {
    uint32_t test;
    int64_t value, delta, counter, nextValue;
    AlarmState state;
  } kCases[] = {{kPositiveComparison, 100, 10, 125, 130, kActive},
                {kPositiveComparison, 100, 1, INT64_MAX - 1, INT64_MAX, kActive},
                {kNegativeComparison, -100, -10, -130, -140, kActive},
                {kPositiveTransition, 100, 10, 125, 110, kActive},
                {kPositiveComparison, 100, 0, 125, 100, kInactive},
                {kPositiveComparison, 100, 1, INT64_MAX, 100, kInactive}};
  for (const auto& [test, value, delta, counterValue, nextValue, state] : kCases) {
    const uint32_t counter = NewCounter(0);
    const uint32_t alarm = NewAlarm(Trigger(counter, value, test, delta));
    client_.SendMinor(kSetCounter, IdAndValue(counter, counterValue));
    const XPacket event = client_.Read();
    EXPECT_EQ(std::tuple(event.U8(0), event.U32(4), ValueAt(event, 16), event.U8(28)),
              std::tuple(client_.Event(1), alarm, value, state));
    EXPECT_EQ(ValueAt(client_.AskMinor(kQueryAlarm, client_.Body().U32(alarm)), 16), nextValue);
  }
  NewAlarm(Trigger(NewCounter(0), 5, kPositiveComparison, -1));
  EXPECT_EQ(client_.Read().ErrorCode(), XCB_MATCH);
}

TEST_P(Sync, ATimeAlarmKeepsFiringForAllWhoListen) {
  const uint32_t alarm = NewAlarm(Trigger(ServerTime(), 100, kPositiveComparison, 100, true));
  const int64_t first = ValueAt(client_.Read(), 16);
  ExtensionClient listener = Connect("SYNC");
  listener.SendMinor(kChangeAlarm, listener.Body().U32(alarm).U32(kEvents).U32(1));
  int64_t last = first;
  for (int i = 0; i < 3; ++i) {
    const XPacket event = listener.Read();
    EXPECT_GT(ValueAt(event, 16), last);
    last = ValueAt(event, 16);
    EXPECT_EQ((last - first) % 100, 0);
    EXPECT_GE(ValueAt(event, 8), last);
  }
  client_.SendMinor(kDestroyAlarm, client_.Body().U32(alarm));
  XPacket event = listener.Read();
  while (!event.bytes.empty() && event.U8(28) == kActive) event = listener.Read();
  EXPECT_EQ(event.U8(28), kDestroyed);
}

}  // namespace
}  // namespace testing
