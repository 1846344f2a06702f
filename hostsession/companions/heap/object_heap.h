// The heap from which the host-session shell makes its objects: every block comes zero-filled, so that an object
// starts with every field it does not set at zero.
#pragma once

#include <windows.h>

namespace q7heap {

extern "C" {

// Null when memory is short.
void* WINAPI ObjectAllocate(SIZE_T size);
// Takes null too.
void WINAPI ObjectFree(void* object);

}  // extern "C"

}  // namespace q7heap
