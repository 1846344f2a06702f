// Finds the file of a module from its bare name, for the list of module versions.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

struct ModuleFile {
  std::string path;  // as found; in its long form when its status was asked for
  bool inPlace;      // loaded, or where Windows takes it from
};

using ModuleFileStatus = struct _stat64;

// With a status record, a file whose status cannot be read counts as not found.
std::optional<ModuleFile> LocateModuleFile(const std::string& name, ModuleFileStatus* status = nullptr);

// The path that a device line in the text of SYSTEM.INI gives a file.
std::optional<std::string> FindSystemIniDevice(std::string_view systemIni, const std::string& name);

}  // namespace terminal
