// Libraries and files opened by name. The current folder is never searched.
#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7 {

namespace {

enum class OpenMode : UINT { Read = 1, Write = 2 };

}  // namespace

extern "C" {

BOOL WINAPI MiscFileBesideModule(char*, const char* module, const char* fileName, char* out, UINT size) {
  if (!module || !fileName || !out || size == 0) return FALSE;
  out[0] = 0;
  const HMODULE loaded = GetModuleHandleA(module);
  if (!loaded) return FALSE;
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(loaded, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return FALSE;
  std::string folder{path, length};
  folder.erase(folder.find_last_of('\\') + 1);
  const std::string full = folder + fileName;
  if (full.size() >= size) return FALSE;
  base::CopyText({out, size}, full);
  return TRUE;
}

UINT WINAPI MiscLoadLibrary(const char* fileName, UINT, HMODULE* module) {
  if (module) *module = nullptr;
  if (!fileName || !module) return ERROR_INVALID_PARAMETER;
  *module = LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  return *module ? 0 : GetLastError();
}

void WINAPI MiscFreeLibrary(HMODULE module) {
  if (module) FreeLibrary(module);
}

HANDLE WINAPI MiscOpenFile(const char* fileName, UINT mode) {
  if (!fileName || !*fileName) return nullptr;
  const bool write = OpenMode(mode) == OpenMode::Write;
  const HANDLE file = CreateFileA(fileName, write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void WINAPI MiscCloseFile(HANDLE file) {
  if (file) CloseHandle(file);
}

}  // extern "C"

}  // namespace q7
