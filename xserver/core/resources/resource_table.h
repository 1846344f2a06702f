// One client's resources: a hash table in which an id may carry several entries.
//
// The entries lie in one array, found by linear probing, so that a lookup among many touches about as little memory
// as one among few. Their order, which decides the order in which a client's resources are freed, is that of a table
// of buckets whose number doubles as the entries grow, up to 2048: bucket by bucket, and within a bucket in the order
// of a chain that takes new entries at its head and, when the buckets double, its old chains one after another.
#pragma once

#include <cstdint>
#include <vector>

#include "xserver/core/resources/ids.h"

namespace xserver {

struct ResourceRec {
  XID id;
  TypeWord type;
  void* value;
};

class ResourceTable {
 public:
  void Add(const ResourceRec& entry);

  // The newest entry of the id whose type `matches` accepts, or null.
  template <class Matches>
  ResourceRec* Find(XID id, Matches matches) {
    Slot* newest = nullptr;
    for (size_t index = HomeOf(id); slots_[index].age != kEmpty; index = Next(index)) {
      Slot& slot = slots_[index];
      if (slot.entry.id == id && matches(slot.entry.type) && (!newest || slot.age > newest->age)) newest = &slot;
    }
    return newest ? &newest->entry : nullptr;
  }

  ResourceRec* FindExact(XID id, TypeWord type) {
    return Find(id, [type](TypeWord other) { return other == type; });
  }

  ResourceRec* FindAny(XID id) {
    return Find(id, [](TypeWord) { return true; });
  }

  // Starts bringing the slots where Find(id) will look into the cache; it changes nothing.
  void Prefetch(XID id) const { __builtin_prefetch(&slots_[HomeOf(id)]); }

  // Removes an entry that Find gave. Other entries that Find gave may move.
  ResourceRec Take(ResourceRec& entry);
  // A copy of all entries, bucket by bucket and newest first.
  std::vector<ResourceRec> Entries() const;
  bool Empty() const { return count_ == 0; }

 private:
  static constexpr uint64_t kEmpty = 0;
  static constexpr int kFirstHashBits = 6;
  static constexpr int kLastHashBits = 11;  // beyond 2048 buckets, each bucket holds more entries

  struct Slot {
    ResourceRec entry;      // first, so that an entry's address is its slot's
    uint64_t age = kEmpty;  // larger is newer; the order within a bucket
  };

  static constexpr uint32_t kGoldenRatio = 0x9E3779B1;  // spreads consecutive ids over the slots
  static constexpr int kWordBits = 32;

  size_t HomeOf(XID id) const {
    return static_cast<uint32_t>((id & kResourceIdMask) * kGoldenRatio) >> (kWordBits - slotBits_);
  }
  size_t Next(size_t index) const { return (index + 1) & (slots_.size() - 1); }
  size_t BucketOf(XID id) const;
  void Place(const Slot& slot);
  void Rehash(size_t size);
  void DoubleBuckets();
  // The indices of the used slots, bucket by bucket.
  std::vector<size_t> InBucketOrder() const;

  std::vector<Slot> slots_ = std::vector<Slot>(size_t{4} << kFirstHashBits);
  int slotBits_ = kFirstHashBits + 2;
  size_t count_ = 0;
  uint64_t nextAge_ = 1;
  // The buckets that decide the order.
  size_t buckets_ = size_t{1} << kFirstHashBits;
  int hashBits_ = kFirstHashBits;
  int thirdShift_ = 2 * kFirstHashBits;  // small tables fold in more of the id
};

}  // namespace xserver
