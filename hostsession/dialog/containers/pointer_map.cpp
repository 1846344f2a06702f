#include "hostsession/dialog/containers/pointer_map.h"

#include <algorithm>
#include <cstdint>

namespace q7dlg {

bool PointerMap::Add(void* object, void* key) {
  if (!object || !key) return false;
  if (std::ranges::any_of(pairs_, [&](const Pair& p) { return p.object == object || p.key == key; })) return false;
  if (pairs_.size() == pairs_.capacity()) pairs_.reserve(pairs_.capacity() + kGrowth);
  pairs_.push_back({object, key});
  return true;
}

void PointerMap::RemoveByObject(void* object) {
  const auto found = std::ranges::find(pairs_, object, &Pair::object);
  if (found != pairs_.end()) pairs_.erase(found);
}

void* PointerMap::FindObjectByKey(const void* key) const {
  if (!key) return nullptr;
  const auto found = std::ranges::find(pairs_, key, &Pair::key);
  return found == pairs_.end() ? nullptr : found->object;
}

void* PointerMap::FindKeyByObject(const void* object) const {
  if (!object) return nullptr;
  const auto found = std::ranges::find(pairs_, object, &Pair::object);
  return found == pairs_.end() ? nullptr : found->key;
}

size_t PointerMap::IndexOfObject(const void* object) const {
  const auto found = std::ranges::find(pairs_, object, &Pair::object);
  return found == pairs_.end() ? 0 : size_t(found - pairs_.begin());
}

void* PointerMap::NeighbourObject(const void* object, int direction) const {
  if (pairs_.empty()) return nullptr;
  if (!object) return pairs_.front().object;
  if (reinterpret_cast<intptr_t>(object) == -1) return pairs_.back().object;
  const auto found = std::ranges::find(pairs_, object, &Pair::object);
  if (found == pairs_.end()) return nullptr;
  if (direction >= 0) return found + 1 == pairs_.end() ? nullptr : (found + 1)->object;
  return found == pairs_.begin() ? nullptr : (found - 1)->object;
}

}  // namespace q7dlg
