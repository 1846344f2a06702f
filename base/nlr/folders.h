// The folders of the product line, and finding its files. The current folder is never searched: it
// may be full of downloads.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace nlr {

// Steps by characters, so that the second byte of a double-byte character is not taken for one.
bool EndsWithBackslash(const std::string& text);
// True when one had to be appended.
bool AddTrailingBackslashText(std::string& text);

// All folders end with a backslash. The module may be the language library in use.
std::string GetModuleFolder(HMODULE module);
std::string GetProgramFolder();
std::string GetUserFolder(HMODULE module);

std::optional<std::string> FindFileBesideModule(HMODULE module, const std::string& name);
// Beside the program and this code, in the system and Windows folders, and along the PATH.
std::optional<std::string> FindFileOnPath(const std::string& name);
// The one, then the other.
std::optional<std::string> FindProductFile(HMODULE module, const std::string& name);

}  // namespace nlr
