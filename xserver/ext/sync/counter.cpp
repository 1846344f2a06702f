/*
 * Connects counters with the triggers that watch them. Change sets a counter's value and fires the
 * triggers that it meets, while Watch keeps each trigger on the list of its present counter. A
 * firing trigger may leave the list or be deleted, so the walk in Change and the removal in Watch
 * share the counter's next_.
 */
#include "xserver/ext/sync/counter.h"

#include <utility>

namespace xserver::sync {

void SyncCounter::Change(int64_t value) {
  const int64_t oldValue = std::exchange(value_, value);
  for (next_ = triggers_.begin(); next_ != triggers_.end();) {
    // Stepped on before the call, since Fired may delete the trigger. Triggers added meanwhile go
    // to the front and are not visited in this pass.
    SyncTrigger& trigger = **next_++;
    if (trigger.IsMet(oldValue)) trigger.Fired();
  }
  Changed();
}

void SyncCounter::Free(SyncCounter& counter, XID) {
  // Set first, as the awaits ask for it when they build their events. One call may remove several
  // triggers, so the loop takes the front anew each time.
  counter.beingDestroyed_ = true;
  while (!counter.triggers_.empty()) counter.triggers_.front()->CounterDestroyed();
  delete &counter;
}

Status SyncTrigger::Init(ClientRec& client, const TriggerChanges& changes) {
  SyncCounter* counter = counter_;
  if (changes.counter) {
    counter = LookupIDByType(*changes.counter, registration.counterType);
    if (!counter && *changes.counter != kNone) return client.Fail(registration.Error(kBadCounter), *changes.counter);
  }
  const ValueType valueType = changes.valueType.value_or(valueType_);
  if (valueType > ValueType::Relative) return client.Fail(BadValue, valueType);
  const TestType testType = changes.testType.value_or(testType_);
  if (testType > TestType::NegativeComparison) return client.Fail(BadValue, testType);

  const int64_t waitValue = changes.waitValue.value_or(waitValue_);
  if (changes.valueType || changes.waitValue) {
    if (valueType == ValueType::Relative && !counter) return BadMatch;
    // A relative wait value counts from the counter's present value: 20 on a counter at 100 gives
    // a test value of 120. Members are written only once every check has passed.
    const auto testValue = CheckedSum(valueType == ValueType::Relative ? counter->Value() : 0, waitValue);
    if (!testValue) return client.Fail(BadValue, WireValue::From(waitValue).high);
    testValue_ = *testValue;
  }
  valueType_ = valueType;
  waitValue_ = waitValue;
  testType_ = testType;
  Watch(counter);
  return Success;
}

bool SyncTrigger::IsMet(int64_t oldValue) const {
  if (!counter_) return true;
  const auto reaches = [this](int64_t value) {
    return IsPositive(testType_) ? value >= testValue_ : value <= testValue_;
  };
  // A transition also needs the old value to fall short: with a positive test at 10, going from 9
  // to 10 fires, from 10 to 11 does not.
  return reaches(counter_->Value()) && (IsComparison(testType_) || !reaches(oldValue));
}

void SyncTrigger::Watch(SyncCounter* counter) {
  if (counter_ && counter_ != counter) {
    // Change may be walking this list; without the step its next_ would point at the erased entry.
    if (counter_->next_ == place_) ++counter_->next_;
    counter_->triggers_.erase(place_);
    counter_->Changed();
  }
  if (counter && counter != counter_) place_ = counter->triggers_.insert(counter->triggers_.begin(), this);
  counter_ = counter;
  if (counter_) counter_->Changed();
}

void SyncTrigger::SetTestValue(int64_t value) {
  testValue_ = value;
  if (counter_) counter_->Changed();
}

}  // namespace xserver::sync
