// The private words of the client, screen, window, GC and colormap records, through which other layers keep
// data with them. Each generation gives out indices from 0; a record has one word for each index, a pointer into
// the area behind the record when a size was registered for the index, else a word that the layer fills itself.
//
// A layer that keeps a C++ object behind the word's pointer makes it with EmplacePrivate; the object is destroyed
// with the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace xserver {

union DevUnion {
  void* ptr;
  intptr_t val;
};

enum class PrivateKind : uint8_t { Client, Screen, Window, GC, Colormap };

using PrivateDestructor = void (*)(void*);

// The indices given out in this generation for one kind of record, and for each the destructor of the object that
// a layer keeps behind its word (none for data in the record's area or a plain value).
struct PrivateIndexes {
  int count = 0;
  std::vector<PrivateDestructor> destructors;
};

PrivateIndexes& IndexesOf(PrivateKind kind);
// The next index of the kind.
int NextPrivateIndex(PrivateKind kind);
void ResetPrivateIndexes(PrivateKind kind);
// Destroys the objects that the layers keep behind the words, and empties the words.
void DestroyPrivateObjects(PrivateKind kind, DevUnion* privates, int len);

// The sizes registered for the areas of one kind of record. `total` is the size of a record with its words and
// areas; it starts as that of the bare record.
struct PrivateSizes {
  int& len;
  std::vector<unsigned>& sizes;
  unsigned& total;
};

// Grows the sizes to index + 1 entries, each new one adding a word to the total, and the entry of the index to
// `amount` when that is more. False for a negative index, which no allocation gives out.
bool RegisterPrivateSize(PrivateSizes sizes, int index, unsigned amount);
// What an area of `amount` bytes takes, so that every area begins on a boundary fit for any object.
constexpr unsigned RoundedPrivateSize(unsigned amount) {
  constexpr unsigned kAlign = alignof(std::max_align_t);
  return (amount + kAlign - 1) / kAlign * kAlign;
}

// A block of `total` bytes with a record of T at its start and its words and zeroed areas behind it, as the sizes
// lay them out. Null when there is no memory.
void* AllocatePrivateBlock(size_t recordSize, unsigned total);
// How many bytes AllocatePrivateBlock asks for: the size class of such records.
size_t PrivateBlockSize(size_t recordSize, unsigned total);
DevUnion* LayOutPrivates(void* behind, int len, std::span<const unsigned> sizes);

// Records made this way declare `static void operator delete(void* block) { ::operator delete(block); }`, so that
// `delete` gives the whole block back.
template <class T, class... Args>
T* NewWithPrivates(int len, std::span<const unsigned> sizes, unsigned total, Args&&... args) {
  void* block = AllocatePrivateBlock(sizeof(T), total);
  if (!block) return nullptr;
  T* record = nullptr;
  try {
    record = new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
  record->devPrivates = LayOutPrivates(static_cast<std::byte*>(block) + RoundedPrivateSize(sizeof(T)), len, sizes);
  record->privateLen = len;
  return record;
}

// The object or area behind a word; null when there is none.
template <class T>
T* PrivateAt(const DevUnion* privates, int len, int index) {
  return privates && index >= 0 && index < len ? static_cast<T*>(privates[index].ptr) : nullptr;
}

// Makes an object behind the word of the index, in place of any earlier one; the record destroys it. The word
// must exist.
template <class T, class... Args>
T& EmplacePrivate(PrivateKind kind, DevUnion* privates, int index, Args&&... args) {
  PrivateIndexes& indexes = IndexesOf(kind);
  T* object = new T(std::forward<Args>(args)...);
  void* const old = std::exchange(privates[index].ptr, object);
  if (old && indexes.destructors[index]) indexes.destructors[index](old);
  indexes.destructors[index] = [](void* made) { delete static_cast<T*>(made); };
  return *object;
}

// Destroys the object behind the word of the index, if there is one.
void ErasePrivate(PrivateKind kind, DevUnion* privates, int len, int index);

}  // namespace xserver
