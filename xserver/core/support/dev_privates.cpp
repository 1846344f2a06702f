#include "xserver/core/support/dev_privates.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace xserver {
namespace {

std::array<PrivateIndexes, 5> indexes;

}  // namespace

PrivateIndexes& IndexesOf(PrivateKind kind) { return indexes[static_cast<size_t>(kind)]; }

int NextPrivateIndex(PrivateKind kind) {
  PrivateIndexes& kindIndexes = IndexesOf(kind);
  kindIndexes.destructors.push_back(nullptr);
  return kindIndexes.count++;
}

void ResetPrivateIndexes(PrivateKind kind) { IndexesOf(kind) = {}; }

void DestroyPrivateObjects(PrivateKind kind, DevUnion* privates, int len) {
  if (!privates) return;
  const PrivateIndexes& kindIndexes = IndexesOf(kind);
  const int known = std::min(len, static_cast<int>(kindIndexes.destructors.size()));
  for (int index = 0; index < known; ++index) {
    void* const object = privates[index].ptr;
    if (object && kindIndexes.destructors[index]) {
      privates[index].ptr = nullptr;
      kindIndexes.destructors[index](object);
    }
  }
}

void ErasePrivate(PrivateKind kind, DevUnion* privates, int len, int index) {
  if (!PrivateAt<void>(privates, len, index)) return;
  const PrivateIndexes& kindIndexes = IndexesOf(kind);
  void* const object = std::exchange(privates[index].ptr, nullptr);
  if (static_cast<size_t>(index) < kindIndexes.destructors.size() && kindIndexes.destructors[index])
    kindIndexes.destructors[index](object);
}

bool RegisterPrivateSize(PrivateSizes sizes, int index, unsigned amount) {
  if (index < 0) return false;
  if (index >= sizes.len) {
    sizes.sizes.resize(static_cast<size_t>(index) + 1, 0);
    sizes.total += static_cast<unsigned>((index + 1 - sizes.len) * sizeof(DevUnion));
    sizes.len = index + 1;
  }
  const unsigned rounded = RoundedPrivateSize(amount);
  if (rounded > sizes.sizes[index]) {
    sizes.total += rounded - sizes.sizes[index];
    sizes.sizes[index] = rounded;
  }
  return true;
}

size_t PrivateBlockSize(size_t recordSize, unsigned total) {
  // The words begin on a boundary behind the record, and the areas on one behind the words.
  const size_t record = RoundedPrivateSize(static_cast<unsigned>(recordSize));
  return std::max<size_t>(total, recordSize) + (record - recordSize) + alignof(std::max_align_t);
}

void* AllocatePrivateBlock(size_t recordSize, unsigned total) {
  const size_t size = PrivateBlockSize(recordSize, total);
  void* block = ::operator new(size, std::nothrow);
  if (block) std::memset(static_cast<std::byte*>(block) + recordSize, 0, size - recordSize);
  return block;
}

DevUnion* LayOutPrivates(void* behind, int len, std::span<const unsigned> sizes) {
  if (len == 0) return nullptr;
  auto* const words = static_cast<DevUnion*>(behind);
  std::byte* area = static_cast<std::byte*>(behind) + RoundedPrivateSize(static_cast<unsigned>(len * sizeof(DevUnion)));
  for (int index = 0; index < len; ++index) {
    const unsigned size = static_cast<size_t>(index) < sizes.size() ? sizes[index] : 0;
    words[index].ptr = size ? area : nullptr;
    area += size;
  }
  return words;
}

}  // namespace xserver
