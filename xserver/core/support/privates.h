// Data that other layers attach to the core's records. A layer declares a key for each kind:
//
//   inline const PrivateKey<GCRec, GdiGCPriv> gdiGCKey;
//   gdiGCKey.Emplace(gc);  gdiGCKey.Get(gc).flags = ...;
//
// The record owns the data and destroys it with itself.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace xserver {

class Privates {
 private:
  template <class Owner, class T>
  friend class PrivateKey;

  struct Deleter {
    void (*destroy)(void*);
    void operator()(void* data) const { destroy(data); }
  };
  using Slot = std::unique_ptr<void, Deleter>;

  template <class Owner>
  static size_t NextIndex() {
    static size_t count = 0;
    return count++;
  }

  std::vector<Slot> slots_;
};

// Owner is any record with a member `Privates privates`.
template <class Owner, class T>
class PrivateKey {
 public:
  PrivateKey() : index_(Privates::NextIndex<Owner>()) {}

  T* Find(const Owner& owner) const {
    const auto& slots = owner.privates.slots_;
    return index_ < slots.size() ? static_cast<T*>(slots[index_].get()) : nullptr;
  }

  // The data must exist.
  T& Get(const Owner& owner) const { return *static_cast<T*>(owner.privates.slots_[index_].get()); }

  // Makes the data, replacing any earlier one.
  template <class... Args>
  T& Emplace(Owner& owner, Args&&... args) const {
    auto& slots = owner.privates.slots_;
    if (slots.size() <= index_) slots.resize(index_ + 1);
    T* data = new T(std::forward<Args>(args)...);
    slots[index_] = Privates::Slot(data, {[](void* old) { delete static_cast<T*>(old); }});
    return *data;
  }

  T& GetOrEmplace(Owner& owner) const {
    T* data = Find(owner);
    return data ? *data : Emplace(owner);
  }

  void Erase(Owner& owner) const {
    if (Find(owner)) owner.privates.slots_[index_].reset();
  }

 private:
  size_t index_;
};

}  // namespace xserver
