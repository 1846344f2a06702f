// Memory blocks of the framework, from the process heap, so that any module may free what another allocated.
#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7 {

extern "C" {

void* WINAPI MiscAllocate(UINT size, BOOL zeroFill) {
  return HeapAlloc(GetProcessHeap(), zeroFill ? HEAP_ZERO_MEMORY : 0, size ? size : 1);
}

void WINAPI MiscFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void* WINAPI MiscResize(void* block, UINT size) {
  if (!block) return MiscAllocate(size, TRUE);
  return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, size ? size : 1);
}

}  // extern "C"

}  // namespace q7
