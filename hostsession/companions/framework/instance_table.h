// The running sessions of every process of the user's desktop: a small table in a named file mapping, guarded by a
// named mutex. A slot whose process has ended counts as free.
#pragma once

#include <windows.h>

#include <vector>

namespace q7 {

struct InstanceEntry {
  DWORD process;
  UINT kind;
  HWND window;
};

void AddInstance(DWORD process, UINT kind);
void SetInstanceWindow(DWORD process, HWND window);
void RemoveInstance(DWORD process);
// The live entries of other processes; every kind when kind is kAnyKind.
std::vector<InstanceEntry> OtherInstances(DWORD self, UINT kind);

inline constexpr UINT kAnyKind = UINT(-1);

}  // namespace q7
