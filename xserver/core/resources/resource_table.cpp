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

// The buckets double. Each new bucket takes the entries of its old ones, old bucket by old bucket, each in its order,
// so the ages are renumbered to keep the present order: the first entry is the newest.
void ResourceTable::DoubleBuckets() {
  const std::vector<size_t> order = InBucketOrder();
  uint64_t age = order.size();
  for (const size_t index : order) slots_[index].age = age--;
  nextAge_ = order.size() + 1;
  buckets_ *= 2;
  ++hashBits_;
  thirdShift_ = ThirdShift(hashBits_);
}

void ResourceTable::Add(const ResourceRec& entry) {
  if (kSlotsPerEntry * (count_ + 1) > slots_.size()) Rehash(2 * slots_.size());
  if (count_ >= kEntriesPerBucket * buckets_ && hashBits_ < kLastHashBits) DoubleBuckets();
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

std::vector<size_t> ResourceTable::InBucketOrder() const {
  std::vector<size_t> used;
  used.reserve(count_);
  for (size_t index = 0; index < slots_.size(); ++index) {
    if (slots_[index].age != kEmpty) used.push_back(index);
  }
  std::ranges::sort(used, [this](size_t a, size_t b) {
    const Slot& slotA = slots_[a];
    const Slot& slotB = slots_[b];
    const size_t bucketA = BucketOf(slotA.entry.id);
    const size_t bucketB = BucketOf(slotB.entry.id);
    if (bucketA != bucketB) return bucketA < bucketB;
    return slotA.age > slotB.age;
  });
  return used;
}

std::vector<ResourceRec> ResourceTable::Entries() const {
  std::vector<ResourceRec> entries;
  entries.reserve(count_);
  for (const size_t index : InBucketOrder()) entries.push_back(slots_[index].entry);
  return entries;
}

}  // namespace xserver
