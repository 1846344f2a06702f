// The free-resource library of the X server: how much of the system's GDI and USER resources, and of its memory, is
// still free. The server asks it on Windows 95 and 98 only, where running out of either kind of resource stops the
// whole system; it then gives back cached pixmap bitmaps and device contexts early.
#pragma once

#include <windows.h>

namespace zttc32 {

inline constexpr char kLibrary[] = "ZTTC32.DLL";
inline constexpr char kFreeResourcesEntry[] = "GetFreeSystemResources_32";
inline constexpr char kFreeSpaceEntry[] = "GetFreeSpace_32";

// What `GetFreeSystemResources_32` measures: the scarcer of the two kinds, or one of them.
enum ResourceKind : UINT {
  kSystemResources = 0,
  kGdiResources = 1,
  kUserResources = 2,
};

// The percentage of the kind of resources that is free, 0 to 100.
using FreeResourcesFunction = UINT WINAPI(UINT kind);
// The bytes of memory that can still be allocated; `flags` is kept for its callers and has no meaning.
using FreeSpaceFunction = DWORD WINAPI(UINT flags);

}  // namespace zttc32
