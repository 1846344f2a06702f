// An ordered list of (object, key) pairs in which neither objects nor keys repeat. The control registry, the dialog
// window map and other maps of the library rest on it.
#pragma once

#include <cstddef>
#include <vector>

namespace q7dlg {

class PointerMap {
 public:
  static constexpr size_t kGrowth = 16;

  // False, and nothing stored, when either is null or already occurs in a pair.
  bool Add(void* object, void* key);
  void RemoveByObject(void* object);
  void* FindObjectByKey(const void* key) const;
  void* FindKeyByObject(const void* object) const;
  // 0 when the object is absent, as for the first pair.
  size_t IndexOfObject(const void* object) const;
  // Object null gives the first object, -1 the last; else the one after (direction >= 0) or before it.
  void* NeighbourObject(const void* object, int direction) const;
  void Clear() { pairs_.clear(); }

  size_t Count() const { return pairs_.size(); }
  size_t Capacity() const { return pairs_.capacity(); }
  void* ObjectAt(size_t index) const { return index < pairs_.size() ? pairs_[index].object : nullptr; }

 private:
  struct Pair {
    void* object;
    void* key;
  };
  std::vector<Pair> pairs_;
};

}  // namespace q7dlg
