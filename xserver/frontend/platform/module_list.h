// The modules loaded into a process, for the About box. Windows 95 and 98 list them through the toolhelp functions,
// which older Windows NT does not have; there the server walks its own address space for the images mapped into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace xserver {

struct ModuleEntry {
  std::string path;
  std::string name;  // in upper case, without its extension
  int64_t size = 0;  // of the module as loaded; on Windows NT of its file
};

// Opens the process for query and read access; nested calls share it. False when it cannot be opened, or on
// Windows 95/98 when a toolhelp function is missing.
bool BeginModuleList(DWORD processId);
bool StartModuleWalk();
std::optional<ModuleEntry> FirstModule();
std::optional<ModuleEntry> NextModule();
void EndModuleWalk();
// The process is closed when the outermost list ends.
void EndModuleList();

}  // namespace xserver
