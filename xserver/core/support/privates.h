// Data that other layers attach to the pixmap and cursor records, which have no private indices. A layer declares a
// key for each kind:
//
//   inline const PrivateKey<PixmapRec, GdiPixmapPriv> gdiPixmapKey;
//   gdiPixmapKey.Emplace(pixmap);  gdiPixmapKey.Get(pixmap).dc = ...;
//
// The record owns the data and destroys it with itself.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace xserver {

class Privates {
 public:
  Privates() = default;
  Privates(Privates&&) = default;
  Privates& operator=(Privates&&) = default;
  // In the order of the keys.
  ~Privates() {
    for (Slot& slot : first_) slot.reset();
  }

 private:
  template <class Owner, class T>
  friend class PrivateKey;

  struct Deleter {
    void (*destroy)(void*);
    void operator()(void* data) const { destroy(data); }
  };
  using Slot = std::unique_ptr<void, Deleter>;
  // The first keys of each kind have their slots in the record, which a lookup is already reading.
  static constexpr size_t kFirstSlots = 2;

  template <class Owner>
  static size_t NextIndex() {
    static size_t count = 0;
    return count++;
  }

  // Null when the slot has never been made.
  const Slot* At(size_t index) const {
    if (index < kFirstSlots) return &first_[index];
    return index - kFirstSlots < more_.size() ? &more_[index - kFirstSlots] : nullptr;
  }
  Slot& Make(size_t index) {
    if (index < kFirstSlots) return first_[index];
    if (more_.size() <= index - kFirstSlots) more_.resize(index - kFirstSlots + 1);
    return more_[index - kFirstSlots];
  }

  std::array<Slot, kFirstSlots> first_;
  std::vector<Slot> more_;
};

// Owner is any record with a member `Privates privates`.
template <class Owner, class T>
class PrivateKey {
 public:
  PrivateKey() : index_(Privates::NextIndex<Owner>()) {}

  T* Find(const Owner& owner) const {
    const Privates::Slot* slot = owner.privates.At(index_);
    return slot ? static_cast<T*>(slot->get()) : nullptr;
  }

  // The data must exist.
  T& Get(const Owner& owner) const { return *static_cast<T*>(owner.privates.At(index_)->get()); }

  // Makes the data, replacing any earlier one.
  template <class... Args>
  T& Emplace(Owner& owner, Args&&... args) const {
    Privates::Slot& slot = owner.privates.Make(index_);
    T* data = new T(std::forward<Args>(args)...);
    slot = Privates::Slot(data, {[](void* old) { delete static_cast<T*>(old); }});
    return *data;
  }

  T& GetOrEmplace(Owner& owner) const {
    T* data = Find(owner);
    return data ? *data : Emplace(owner);
  }

  void Erase(Owner& owner) const {
    if (Find(owner)) owner.privates.Make(index_).reset();
  }

 private:
  size_t index_;
};

}  // namespace xserver
