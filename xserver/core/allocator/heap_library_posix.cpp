// The native build has no DU33V32.
#include "xserver/core/allocator/heap_library.h"

namespace xserver {

const HeapLibrary& BoundHeapLibrary() { return StandInHeapLibrary(); }

}  // namespace xserver
