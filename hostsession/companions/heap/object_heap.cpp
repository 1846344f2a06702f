#include "hostsession/companions/heap/object_heap.h"

namespace q7heap {
namespace {

// A heap of its own, made at the first allocation; the process heap when none can be made.
HANDLE Heap() {
  static const HANDLE heap = [] {
    const HANDLE own = HeapCreate(0, 0, 0);
    return own ? own : GetProcessHeap();
  }();
  return heap;
}

}  // namespace

extern "C" {

void* WINAPI ObjectAllocate(SIZE_T size) { return HeapAlloc(Heap(), HEAP_ZERO_MEMORY, size ? size : 1); }

void WINAPI ObjectFree(void* object) {
  if (object) HeapFree(Heap(), 0, object);
}

}  // extern "C"

}  // namespace q7heap
