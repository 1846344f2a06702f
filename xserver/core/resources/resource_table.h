// One client's resources: a hash table in which an id may carry several entries.
#pragma once

#include <optional>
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
    Bucket& bucket = BucketOf(id);
    for (auto entry = bucket.rbegin(); entry != bucket.rend(); ++entry) {
      if (entry->id == id && matches(entry->type)) return &*entry;
    }
    return nullptr;
  }

  ResourceRec* FindExact(XID id, TypeWord type) {
    return Find(id, [type](TypeWord other) { return other == type; });
  }

  ResourceRec* FindAny(XID id) {
    return Find(id, [](TypeWord) { return true; });
  }

  // Removes an entry that Find gave.
  ResourceRec Take(ResourceRec& entry);
  // A copy of all entries, bucket by bucket and newest first.
  std::vector<ResourceRec> Entries() const;
  bool Empty() const { return count_ == 0; }

 private:
  using Bucket = std::vector<ResourceRec>;  // newest last
  static constexpr int kFirstHashBits = 6;

  Bucket& BucketOf(XID id) {
    const XID number = id & kResourceIdMask;
    XID hash = number ^ number >> hashBits_;
    if (thirdShift_ != 0) hash ^= number >> thirdShift_;
    return buckets_[hash & (buckets_.size() - 1)];
  }

  void Grow();

  std::vector<Bucket> buckets_{size_t{1} << kFirstHashBits};
  int hashBits_ = kFirstHashBits;
  int thirdShift_ = 2 * kFirstHashBits;  // small tables fold in more of the id
  size_t count_ = 0;
};

}  // namespace xserver
