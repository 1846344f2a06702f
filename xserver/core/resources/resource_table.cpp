#include "xserver/core/resources/resource_table.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace xserver {
namespace {

constexpr size_t kEntriesPerBucket = 4;
// At most half of the slots are used, so that runs of used slots stay short.
constexpr size_t kSlotsPerEntry = 2;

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

size_t ResourceTable::BucketOf(XID id) const {
  const XID number = id & kResourceIdMask;
  XID hash = number ^ number >> hashBits_;
  if (thirdShift_ != 0) hash ^= number >> thirdShift_;
  return hash & (buckets_ - 1);
}

void ResourceTable::Place(const Slot& slot) {
  size_t index = HomeOf(slot.entry.id);
  while (slots_[index].age != kEmpty) index = Next(index);
  slots_[index] = slot;
}

void ResourceTable::Rehash(size_t size) {
  std::vector<Slot> old(size);
  old.swap(slots_);
  slotBits_ = std::countr_zero(size);
  for (const Slot& slot : old) {
    if (slot.age != kEmpty) Place(slot);
  }
}

// The buckets double. Each new bucket takes the entries of its old one in their order, so the ages are renumbered:
// old bucket by old bucket, oldest first.
void ResourceTable::DoubleBuckets() {
  const std::vector<size_t> order = InBucketOrder(Age::OldestFirst);
  nextAge_ = 1;
  for (const size_t index : order) slots_[index].age = nextAge_++;
  buckets_ *= 2;
  ++hashBits_;
  thirdShift_ = ThirdShift(hashBits_);
}

void ResourceTable::Add(const ResourceRec& entry) {
  if (kSlotsPerEntry * (count_ + 1) > slots_.size()) Rehash(2 * slots_.size());
  if (count_ >= kEntriesPerBucket * buckets_) DoubleBuckets();
  Place({entry, nextAge_++});
  ++count_;
}

ResourceRec ResourceTable::Take(ResourceRec& entry) {
  const ResourceRec taken = entry;
  // Later slots of the run move back into the gap unless that would put them before their home.
  auto gap = static_cast<size_t>(reinterpret_cast<Slot*>(&entry) - slots_.data());
  for (size_t index = Next(gap); slots_[index].age != kEmpty; index = Next(index)) {
    const size_t home = HomeOf(slots_[index].entry.id);
    const bool stays = gap <= index ? gap < home && home <= index : gap < home || home <= index;
    if (stays) continue;
    slots_[gap] = slots_[index];
    gap = index;
  }
  slots_[gap].age = kEmpty;
  --count_;
  return taken;
}

std::vector<size_t> ResourceTable::InBucketOrder(Age order) const {
  std::vector<size_t> used;
  used.reserve(count_);
  for (size_t index = 0; index < slots_.size(); ++index) {
    if (slots_[index].age != kEmpty) used.push_back(index);
  }
  std::ranges::sort(used, [this, order](size_t a, size_t b) {
    const Slot& slotA = slots_[a];
    const Slot& slotB = slots_[b];
    const size_t bucketA = BucketOf(slotA.entry.id);
    const size_t bucketB = BucketOf(slotB.entry.id);
    if (bucketA != bucketB) return bucketA < bucketB;
    return order == Age::OldestFirst ? slotA.age < slotB.age : slotA.age > slotB.age;
  });
  return used;
}

std::vector<ResourceRec> ResourceTable::Entries() const {
  std::vector<ResourceRec> entries;
  entries.reserve(count_);
  for (const size_t index : InBucketOrder(Age::NewestFirst)) entries.push_back(slots_[index].entry);
  return entries;
}

}  // namespace xserver
