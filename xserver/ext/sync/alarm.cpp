/*
 * Keeps alarms as resources that watch a counter through SyncTrigger and send events to their
 * owner and to other clients that selected them. A create or change request is read into
 * AlarmChanges and then checked and taken over by Apply; the handler fires the alarm at once if
 * its test is already met. Later firings reach Fired from the counter, which sends the event and
 * then moves the test value on or leaves the alarm inactive. CreateAlarmResourceTypes has to run
 * first, as the handlers add and look up alarms by its types.
 */
#include "xserver/ext/sync/alarm.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver::sync {
namespace {

class SyncAlarm;
ResourceType<SyncAlarm> alarmType;
ResourceType<SyncAlarm> listenerType;  // the selection of a client other than the owner

// An empty optional means that the mask did not name the attribute, so the alarm keeps the value
// it has.
struct AlarmChanges {
  TriggerChanges trigger;
  std::optional<int64_t> delta;
  std::optional<uint32_t> events;
  Mask unknownBits = 0;
};

// None when the number of words does not go with the mask.
std::optional<AlarmChanges> ReadAlarmChanges(Mask mask, std::span<const uint32_t> words) {
  // Value and Delta take two words each, the others one: Counter, Value and Events together need 3
  // + 1 = 4 words. Unknown bits count as one word, so they get past this check and are refused in
  // Apply.
  const int expected = std::popcount(mask) + std::popcount(mask & (AlarmMask::Value | AlarmMask::Delta));
  if (words.size() != static_cast<size_t>(expected)) return std::nullopt;
  auto word = words.begin();
  // The braces fix the order of evaluation, so the signed word is taken before the second one; as
  // arguments in parentheses the two reads would have no set order.
  const auto nextValue = [&word] { return WireValue{static_cast<int32_t>(*word++), *word++}.Value(); };

  AlarmChanges changes{.unknownBits = mask & ~AlarmMask::All};
  // The words carry no tags: each test takes the next one, so the tests must stay in the order in
  // which the values are sent.
  if (mask & AlarmMask::Counter) changes.trigger.counter = *word++;
  if (mask & AlarmMask::ValueType) changes.trigger.valueType = ValueType{*word++};
  if (mask & AlarmMask::Value) changes.trigger.waitValue = nextValue();
  if (mask & AlarmMask::TestType) changes.trigger.testType = TestType{*word++};
  if (mask & AlarmMask::Delta) changes.delta = nextValue();
  if (mask & AlarmMask::Events) changes.events = *word++;
  return changes;
}

// The test value may only move in the direction of the test, or stay: delta 0 suits both. A test
// type out of range passes here, so that Init can refuse it with BadValue rather than BadMatch.
bool DeltaSuits(TestType test, int64_t delta) {
  return test > TestType::NegativeComparison || (IsPositive(test) ? delta >= 0 : delta <= 0);
}

class SyncAlarm : public SyncTrigger {
 public:
  SyncAlarm(ClientRec& owner, XID id) : owner_(owner), id_(id) {}

  static void Free(SyncAlarm& alarm, XID) {
    // Set before the events go out, so that the last one reports Destroyed; the listeners are
    // still needed for it and are freed afterwards.
    alarm.state_ = AlarmState::Destroyed;
    alarm.SendAlarmNotifyEvents();
    // FreeListener erases from the very list walked here, so the type is passed to leave that
    // procedure out.
    for (const XID listener : alarm.listeners_) FreeResource(listener, listenerType);
    delete &alarm;
  }

  static void FreeListener(SyncAlarm& alarm, XID id) { std::erase(alarm.listeners_, id); }

  Status Apply(ClientRec& client, const AlarmChanges& changes) {
    // An empty optional compares less than any value, so a request without Events passes.
    if (changes.events > 1u) return client.Fail(BadValue, *changes.events);
    if (changes.events && !SelectEvents(client, *changes.events != 0)) return BadAlloc;
    if (changes.unknownBits) return client.Fail(BadValue, changes.unknownBits);
    // The pair is checked as it will be after the change. With a delta of 1, a request that only
    // sets NegativeComparison fails, since 1 <= 0 is false; it has to bring a new delta too.
    const int64_t delta = changes.delta.value_or(delta_);
    if (!DeltaSuits(changes.trigger.testType.value_or(Test()), delta)) return BadMatch;
    if (const Status status = Init(client, changes.trigger); status != Success) return status;
    delta_ = delta;
    state_ = AlarmState::Active;
    return Success;
  }

  void Deactivate() { state_ = AlarmState::Inactive; }

  void Fired() override {
    if (state_ != AlarmState::Active) return;
    // Worked out before the event, so that the event already says Inactive when there is no next
    // value. The test value itself moves only after the event, which thus reports the value that
    // was reached.
    const auto next = NextTestValue();
    if (!next) Deactivate();
    SendAlarmNotifyEvents();
    if (next) SetTestValue(*next);
  }

  void CounterDestroyed() override {
    // The event reads the counter's value, so the alarm lets go of the counter only afterwards. It
    // must let go, because SyncCounter::Free loops until no trigger is left.
    Deactivate();
    SendAlarmNotifyEvents();
    Watch(nullptr);
  }

  QueryAlarmReply Describe() const {
    return {.counter = Counter() ? Counter()->Id() : kNone,
            .testValue = WireValue::From(TestValue()),
            .testType = Test(),
            .delta = WireValue::From(delta_),
            .events = ownerWantsEvents_,
            .state = state_};
  }

 private:
  // The first value, in steps of delta, at which the test is no longer met. None when there is no such value.
  std::optional<int64_t> NextTestValue() const {
    if (!Counter()) return std::nullopt;
    if (!IsComparison(Test())) return CheckedSum(TestValue(), delta_);
    // With no step the comparison would stay met for ever, so the alarm goes inactive instead.
    if (delta_ == 0) return std::nullopt;

    // Distances can take all 64 bits, so they are unsigned.
    const auto value = static_cast<uint64_t>(Counter()->Value());
    const auto test = static_cast<uint64_t>(TestValue());
    const auto delta = static_cast<uint64_t>(delta_);
    // How far the counter lies beyond the last step it reached. Test 10, delta 3, value 17: 7 % 3
    // = 1, so the last step is 16 and the next 19. Test 10, delta -3, value 5: -(5 % 3) = -2, so 7
    // and then 4. The comparison must be met, or the unsigned distance would wrap.
    const uint64_t pastLastStep = delta_ > 0 ? (value - test) % delta : -((test - value) % -delta);
    return CheckedSum(static_cast<int64_t>(value - pastLastStep), delta_);
  }

  bool SelectEvents(ClientRec& client, bool wanted) {
    if (&client == &owner_) {
      ownerWantsEvents_ = wanted;
      return true;
    }
    const auto listener = std::ranges::find(listeners_, client.index, ClientIndexOf);
    if ((listener != listeners_.end()) == wanted) return true;
    // The id is in the list before the resource exists, so that FreeListener takes it out again if
    // AddResource fails.
    if (wanted)
      return AddResource(*listeners_.insert(listeners_.begin(), FakeClientID(client.index)), listenerType, this);
    // FreeListener erases the id from the list, so the iterator is not valid after this.
    FreeResource(*listener);
    return true;
  }

  void SendAlarmNotifyEvents() const {
    // Once the owner is gone, the other listeners get no events either.
    if (owner_.clientGone) return;
    UpdateCurrentTime();
    const AlarmNotifyEvent event{.type = registration.Event(kAlarmNotify),
                                 .alarm = id_,
                                 .counterValue = WireValue::From(Counter() ? Counter()->Value() : 0),
                                 .alarmValue = WireValue::From(TestValue()),
                                 .time = currentTime.milliseconds,
                                 .state = state_};
    if (ownerWantsEvents_) SendEventToClient(owner_, event);
    for (const XID listener : listeners_) SendEventToClient(*ClientOf(listener), event);
  }

  ClientRec& owner_;
  const XID id_;
  int64_t delta_ = 1;
  bool ownerWantsEvents_ = true;
  AlarmState state_ = AlarmState::Inactive;
  std::vector<XID> listeners_;  // newest first
};

}  // namespace

bool CreateAlarmResourceTypes() {
  alarmType = CreateNewResourceType(SyncAlarm::Free);
  listenerType = CreateNewResourceType(SyncAlarm::FreeListener, ResourceClass::NeverRetain);
  return alarmType && listenerType;
}

Status ProcSyncCreateAlarm(ClientRec& client, const AlarmValuesRequest<Minor::CreateAlarm>& request,
                           std::span<uint32_t> values) {
  if (!LegalNewID(request.id, client)) return BadIDChoice;
  const auto changes = ReadAlarmChanges(request.mask, values);
  if (!changes) return BadLength;
  auto built = std::make_unique<SyncAlarm>(client, request.id);
  if (const Status status = built->Apply(client, *changes); status != Success) return status;

  // From here the resource owns the alarm: a failing AddResource has already freed it. Until then
  // a failed Apply drops it through the unique_ptr, without an event.
  SyncAlarm* alarm = built.release();
  if (!AddResource(request.id, alarmType, alarm)) return BadAlloc;
  // Apply leaves every alarm Active. One without a counter is made inactive first, so that Fired
  // returns at once and sends nothing.
  if (!alarm->Counter()) alarm->Deactivate();
  if (alarm->IsMetNow()) alarm->Fired();
  return Success;
}

Status ProcSyncChangeAlarm(ClientRec& client, const AlarmValuesRequest<Minor::ChangeAlarm>& request,
                           std::span<uint32_t> values) {
  SyncAlarm* alarm = LookupIDByType(request.id, alarmType);
  if (!alarm) return client.Fail(registration.Error(kBadAlarm), request.id);
  const auto changes = ReadAlarmChanges(request.mask, values);
  if (!changes) return BadLength;
  if (const Status status = alarm->Apply(client, *changes); status != Success) return status;
  if (alarm->IsMetNow()) alarm->Fired();
  return Success;
}

Status ProcSyncQueryAlarm(ClientRec& client, const IdRequest<Minor::QueryAlarm>& request) {
  const SyncAlarm* alarm = LookupIDByType(request.id, alarmType);
  return alarm ? SendReply(client, alarm->Describe()) : client.Fail(registration.Error(kBadAlarm), request.id);
}

Status ProcSyncDestroyAlarm(ClientRec& client, const IdRequest<Minor::DestroyAlarm>& request) {
  if (!LookupIDByType(request.id, alarmType)) return client.Fail(registration.Error(kBadAlarm), request.id);
  FreeResource(request.id);
  return Success;
}

}  // namespace xserver::sync
