// Programs and libraries: where they are, loading them safely, and what their resources hold.
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/win/handles.h"

namespace win {

// The program or DLL that this code is linked into.
HMODULE ThisModule();
std::string ModulePath(HMODULE module = ThisModule());
// The folder of the suite, even when this code is a DLL inside somebody else's program.
std::string ProgramFolder();

// These never search the current folder or the PATH, and take only a plain file name: one with a folder or a drive
// in it fails with ERROR_INVALID_NAME.
Library LoadSuiteLibrary(std::string_view fileName);
Library LoadSystemLibrary(std::string_view fileName);
// Loads a language library, named from the suite's folder, for its resources alone.
Library LoadLanguageLibrary(std::string_view fileName);

// FindExport<decltype(Function)>(library, "Function"); null when it is missing.
template <class Function>
Function* FindExport(HMODULE library, const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(library ? GetProcAddress(library, name) : nullptr));
}

// Both are empty when the module has no such resource.
std::string LoadText(HMODULE module, UINT id);
base::ByteSpan ResourceBytes(HMODULE module, const char* name, const char* type);

std::optional<VS_FIXEDFILEINFO> FileVersion(const std::string& path);
// A text of a file's version information, such as "FileDescription".
std::string FileVersionText(const std::string& path, std::string_view name);
// The text at a full path of the version information, such as "\\StringFileInfo\\040904E4\\FileVersion".
std::string FileVersionTextAt(const std::string& path, const std::string& subBlock);

// The system's words for a Win32, Winsock or COM error, without the line end.
std::string SystemErrorText(DWORD error = GetLastError());

}  // namespace win
