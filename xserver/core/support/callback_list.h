// A list of procedures that are told of an event, newest first. A procedure may add and remove
// entries, its own included, while the list is being called.
#pragma once

#include <functional>
#include <list>

namespace xserver {

enum class CallbackId : unsigned { None };

template <class... Args>
class CallbackList {
 public:
  CallbackId Add(std::function<void(Args...)> procedure) {
    entries_.push_front({CallbackId{++lastId_}, std::move(procedure)});
    return entries_.front().id;
  }

  void Delete(CallbackId id) {
    for (Entry& entry : entries_) {
      if (entry.id == id) entry.deleted = true;
    }
    Sweep();
  }

  void Clear() {
    for (Entry& entry : entries_) entry.deleted = true;
    Sweep();
  }

  bool Empty() const { return entries_.empty(); }

  void Call(Args... args) {
    ++depth_;
    for (const Entry& entry : entries_) {
      if (!entry.deleted) entry.procedure(args...);
    }
    --depth_;
    Sweep();
  }

 private:
  struct Entry {
    CallbackId id;
    std::function<void(Args...)> procedure;
    bool deleted = false;
  };

  void Sweep() {
    if (depth_ == 0) entries_.remove_if([](const Entry& entry) { return entry.deleted; });
  }

  std::list<Entry> entries_;
  unsigned lastId_ = 0;
  int depth_ = 0;
};

}  // namespace xserver
