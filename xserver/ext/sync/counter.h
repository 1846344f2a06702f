// Counters, and the triggers that watch them.
#pragma once

#include <list>
#include <optional>

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/resources/resources.h"
#include "xserver/ext/sync/sync_protocol.h"

namespace xserver::sync {

class SyncTrigger;

class SyncCounter {
 public:
  SyncCounter(XID id, int64_t value) : id_(id), value_(value) {}
  SyncCounter(const SyncCounter&) = delete;
  SyncCounter& operator=(const SyncCounter&) = delete;
  virtual ~SyncCounter() = default;

  XID Id() const { return id_; }
  int64_t Value() const { return value_; }
  bool BeingDestroyed() const { return beingDestroyed_; }
  // The server keeps a system counter; clients can only watch it.
  virtual bool IsSystemCounter() const { return false; }

  // Fires the triggers that the new value meets.
  void Change(int64_t value);

  // The delete function of counters.
  static void Free(SyncCounter& counter, XID);

 protected:
  const std::list<SyncTrigger*>& Triggers() const { return triggers_; }
  // The value or the triggers have changed.
  virtual void Changed() {}

 private:
  friend class SyncTrigger;

  const XID id_;
  int64_t value_;
  bool beingDestroyed_ = false;
  std::list<SyncTrigger*> triggers_;  // newest first
  // While they are being fired: the next one. A trigger that fires may remove any of the others.
  std::list<SyncTrigger*>::iterator next_ = triggers_.end();
};

// What a request says about a trigger; the rest stays as it is.
struct TriggerChanges {
  std::optional<XID> counter;
  std::optional<ValueType> valueType;
  std::optional<int64_t> waitValue;
  std::optional<TestType> testType;
};

class SyncTrigger {
 public:
  SyncTrigger() = default;
  SyncTrigger(const SyncTrigger&) = delete;
  SyncTrigger& operator=(const SyncTrigger&) = delete;
  virtual ~SyncTrigger() { Watch(nullptr); }

  // An error changes nothing.
  Status Init(ClientRec& client, const TriggerChanges& changes);

  SyncCounter* Counter() const { return counter_; }
  TestType Test() const { return testType_; }
  int64_t TestValue() const { return testValue_; }

  // Whether the counter's move from `oldValue` meets the test. Without a counter it always does.
  bool IsMet(int64_t oldValue) const;
  bool IsMetNow() const { return IsMet(counter_ ? counter_->Value() : 0); }

  virtual void Fired() = 0;
  // The trigger must stop watching the counter.
  virtual void CounterDestroyed() = 0;

 protected:
  void Watch(SyncCounter* counter);
  void SetTestValue(int64_t value);

 private:
  SyncCounter* counter_ = nullptr;
  std::list<SyncTrigger*>::iterator place_;
  ValueType valueType_ = ValueType::Absolute;
  int64_t waitValue_ = 0;
  TestType testType_ = TestType::PositiveComparison;
  int64_t testValue_ = 0;
};

constexpr bool IsPositive(TestType test) {
  return test == TestType::PositiveTransition || test == TestType::PositiveComparison;
}
constexpr bool IsComparison(TestType test) {
  return test == TestType::PositiveComparison || test == TestType::NegativeComparison;
}

// None on overflow.
inline std::optional<int64_t> CheckedSum(int64_t a, int64_t b) {
  int64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? std::nullopt : std::optional(sum);
}

// What the extension got in this server generation.
struct SyncRegistration {
  uint8_t eventBase = 0;
  uint8_t errorBase = 0;
  ResourceType<SyncCounter> counterType;

  EventType Event(EventNumber number) const { return EventType(eventBase + number); }
  Status Error(ErrorNumber number) const { return Status(errorBase + number); }
};

inline SyncRegistration registration;

}  // namespace xserver::sync
