// Finds the file of a module from its bare name, for the list of module versions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

struct ModuleFile {
  std::string path;  // in its long form
  bool inPlace;      // loaded, or where Windows takes it from
};

std::optional<ModuleFile> LocateModuleFile(const std::string& name);

// The path that a device line in the text of SYSTEM.INI gives a file.
std::optional<std::string> FindSystemIniDevice(std::string_view systemIni, const std::string& name);

}  // namespace terminal
