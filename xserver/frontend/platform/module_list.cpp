#include "xserver/frontend/platform/module_list.h"

#include <tlhelp32.h>

#include "base/text.h"
#include "base/win/handles.h"

namespace xserver {
namespace {

using CreateSnapshot = HANDLE WINAPI(DWORD, DWORD);
using WalkModules = BOOL WINAPI(HANDLE, MODULEENTRY32*);
using WalkProcesses = BOOL WINAPI(HANDLE, PROCESSENTRY32*);

// Bound at run time: the import would keep the program from loading where KERNEL32 lacks them.
struct Toolhelp {
  CreateSnapshot* createSnapshot = nullptr;
  WalkModules* moduleFirst = nullptr;
  WalkModules* moduleNext = nullptr;
  WalkProcesses* processFirst = nullptr;
  WalkProcesses* processNext = nullptr;
};

struct ModuleListState {
  int depth = 0;
  DWORD processId = 0;
  win::Handle process;
  bool useToolhelp = false;
  Toolhelp toolhelp;
  win::Handle snapshot;
  const char* walkAddress = nullptr;  // the next region of the address-space walk
};

ModuleListState state;

bool OnWindows9x() {
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof version};
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

template <class Function>
bool Bind(HMODULE kernel, Function*& function, const char* name) {
  function = reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
  return function != nullptr;
}

bool BindToolhelp(Toolhelp& toolhelp) {
  const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  if (!kernel) return false;
  // Each is bound, so that a missing one is known.
  bool bound = Bind(kernel, toolhelp.createSnapshot, "CreateToolhelp32Snapshot");
  bound = Bind(kernel, toolhelp.moduleFirst, "Module32First") && bound;
  bound = Bind(kernel, toolhelp.moduleNext, "Module32Next") && bound;
  bound = Bind(kernel, toolhelp.processFirst, "Process32First") && bound;
  return Bind(kernel, toolhelp.processNext, "Process32Next") && bound;
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  return base::ToUpper(name.substr(0, name.find('.')));
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<ModuleEntry> FromSnapshot(const MODULEENTRY32& module) {
  return ModuleEntry{module.szExePath, NameOf(module.szExePath), static_cast<int64_t>(module.modBaseSize)};
}

std::optional<ModuleEntry> NextToolhelpModule(bool first) {
  MODULEENTRY32 module{.dwSize = sizeof module};
  WalkModules* walk = first ? state.toolhelp.moduleFirst : state.toolhelp.moduleNext;
  if (!state.snapshot || !walk || !walk(state.snapshot, &module)) return std::nullopt;
  return FromSnapshot(module);
}

// Each region that starts an allocation of a mapped image is a module; the walk goes on after it.
std::optional<ModuleEntry> NextImage() {
  MEMORY_BASIC_INFORMATION region{};
  while (state.walkAddress && VirtualQuery(state.walkAddress, &region, sizeof region) == sizeof region) {
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    state.walkAddress = next > state.walkAddress ? next : nullptr;
    if (region.Type != MEM_IMAGE || region.BaseAddress != region.AllocationBase) continue;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, sizeof path);
    if (length == 0 || length >= sizeof path) continue;
    return ModuleEntry{path, NameOf(path), FileSize(path)};
  }
  state.walkAddress = nullptr;
  return std::nullopt;
}

}  // namespace

bool BeginModuleList(DWORD processId) {
  if (state.depth > 0) {
    ++state.depth;
    return true;
  }
  state.process = win::Handle{OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)};
  if (!state.process) return false;
  state.processId = processId;
  state.useToolhelp = OnWindows9x();
  if (state.useToolhelp && !BindToolhelp(state.toolhelp)) {
    state.process = {};
    return false;
  }
  state.depth = 1;
  return true;
}

bool StartModuleWalk() {
  if (state.depth == 0) return false;
  if (!state.useToolhelp) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    state.walkAddress = static_cast<const char*>(system.lpMinimumApplicationAddress);
    return true;
  }
  const HANDLE snapshot = state.toolhelp.createSnapshot(TH32CS_SNAPMODULE, state.processId);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  state.snapshot = win::Handle{snapshot};
  return true;
}

std::optional<ModuleEntry> FirstModule() {
  if (state.useToolhelp) return NextToolhelpModule(true);
  return NextImage();
}

std::optional<ModuleEntry> NextModule() {
  if (state.useToolhelp) return NextToolhelpModule(false);
  return NextImage();
}

void EndModuleWalk() {
  state.snapshot = {};
  state.walkAddress = nullptr;
}

void EndModuleList() {
  if (state.depth == 0 || --state.depth > 0) return;
  EndModuleWalk();
  state.process = {};
}

}  // namespace xserver
