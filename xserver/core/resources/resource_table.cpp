#include "xserver/core/resources/resource_table.h"

#include <utility>

namespace xserver {
namespace {

constexpr size_t kEntriesPerBucket = 4;

int ThirdShift(int hashBits) {
  switch (hashBits) {
    case 7:
      return 13;
    case 8:
      return 16;
    default:
      return 0;
  }
}

}  // namespace

void ResourceTable::Add(const ResourceRec& entry) {
  if (count_ >= kEntriesPerBucket * buckets_.size()) Grow();
  BucketOf(entry.id).push_back(entry);
  ++count_;
}

ResourceRec ResourceTable::Take(ResourceRec& entry) {
  const ResourceRec taken = entry;
  Bucket& bucket = BucketOf(entry.id);
  bucket.erase(bucket.begin() + (&entry - bucket.data()));
  --count_;
  return taken;
}

std::vector<ResourceRec> ResourceTable::Entries() const {
  std::vector<ResourceRec> entries;
  entries.reserve(count_);
  for (const Bucket& bucket : buckets_) entries.insert(entries.end(), bucket.rbegin(), bucket.rend());
  return entries;
}

void ResourceTable::Grow() {
  ResourceTable grown;
  grown.buckets_.resize(2 * buckets_.size());
  grown.hashBits_ = hashBits_ + 1;
  grown.thirdShift_ = ThirdShift(grown.hashBits_);
  for (const Bucket& bucket : buckets_) {
    for (const ResourceRec& entry : bucket) grown.Add(entry);
  }
  *this = std::move(grown);
}

}  // namespace xserver
