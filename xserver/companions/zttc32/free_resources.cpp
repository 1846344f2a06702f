// Windows 95 and 98 keep the GDI and USER objects of all programs in small shared heaps, whose fill the system's
// resource meter library reads. Windows NT gives each process a quota of GDI and of USER handles instead, and the
// share of the quota that the process has not used is what it has left.
#include "xserver/companions/zttc32/free_resources.h"

#include <algorithm>

#include "base/win/module.h"
#include "base/win/registry.h"

namespace zttc32 {
namespace {

constexpr UINT kAllFree = 100;
constexpr DWORD kDefaultHandleQuota = 10000;
constexpr char kQuotaKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

struct HandleKind {
  DWORD guiResources;  // GR_GDIOBJECTS or GR_USEROBJECTS
  const char* quota;
};

constexpr HandleKind kGdiHandles{GR_GDIOBJECTS, "GDIProcessHandleQuota"};
constexpr HandleKind kUserHandles{GR_USEROBJECTS, "USERProcessHandleQuota"};

using GuiResourcesFunction = DWORD WINAPI(HANDLE process, DWORD kind);

// Windows 95 and 98: the resource meter's library, which is there when the meter is installed.
FreeResourcesFunction* ResourceMeter() {
  static const win::Library library = win::LoadSystemLibrary("RSRC32.DLL");
  static FreeResourcesFunction* const meter =
      win::FindExport<FreeResourcesFunction>(library, "_MyGetFreeSystemResources32@4");
  return meter;
}

// Windows NT: absent on the older systems.
GuiResourcesFunction* GuiResources() {
  static GuiResourcesFunction* const count =
      win::FindExport<GuiResourcesFunction>(GetModuleHandleA("USER32.DLL"), "GetGuiResources");
  return count;
}

DWORD HandleQuota(const HandleKind& kind) {
  const DWORD quota =
      win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kQuotaKey).ReadNumber(kind.quota).value_or(kDefaultHandleQuota);
  return quota ? quota : kDefaultHandleQuota;
}

UINT FreeHandlesPercent(const HandleKind& kind) {
  const DWORD used = GuiResources()(GetCurrentProcess(), kind.guiResources);
  const DWORD quota = HandleQuota(kind);
  return used >= quota ? 0 : static_cast<UINT>(kAllFree - static_cast<UINT64>(used) * kAllFree / quota);
}

}  // namespace
}  // namespace zttc32

// A system that reports neither counts as having everything free, so that nothing is given back on a guess.
extern "C" UINT WINAPI GetFreeSystemResources_32(UINT kind) {
  using namespace zttc32;
  if (kind > kUserResources) return 0;
  if (const auto meter = ResourceMeter()) return std::min(meter(kind), kAllFree);
  if (!GuiResources()) return kAllFree;
  switch (kind) {
    case kGdiResources:
      return FreeHandlesPercent(kGdiHandles);
    case kUserResources:
      return FreeHandlesPercent(kUserHandles);
    default:
      return std::min(FreeHandlesPercent(kGdiHandles), FreeHandlesPercent(kUserHandles));
  }
}

// What can still be committed, in memory and in the paging file, up to what the 32-bit answer holds.
extern "C" DWORD WINAPI GetFreeSpace_32(UINT) {
  MEMORYSTATUSEX memory{sizeof memory};
  if (!GlobalMemoryStatusEx(&memory)) return 0;
  return static_cast<DWORD>(std::min<DWORDLONG>(memory.ullAvailPageFile, MAXDWORD));
}
