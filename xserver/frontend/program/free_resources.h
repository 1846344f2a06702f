// On Windows 95 and 98 the server loads the free-resource library, to learn how much of the system's GDI and USER
// resources and of its memory is left: the GDI layer gives back cached bitmaps when GDI resources run low, and the
// support report shows all three. Elsewhere nothing is loaded.
#pragma once

#include <windows.h>

#include <optional>

#include "xserver/companions/zttc32/free_resources.h"

namespace xserver {

// False when the library or one of its functions is missing on a system that needs it; a box has said so.
bool LoadFreeResourceLibrary();
void UnloadFreeResourceLibrary();

// None while the library is not loaded.
std::optional<UINT> FreeResourcesPercent(zttc32::ResourceKind kind);
std::optional<DWORD> FreeMemoryBytes();

}  // namespace xserver
