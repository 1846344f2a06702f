// The server's resource database in the RESOURCE_MANAGER property of the root window: loaded from a file through the
// preprocessor, saved to a file, or removed; and the options for particular clients that it holds.
#pragma once

#include <optional>
#include <string>

namespace xserver {

enum class ResourceCommand : int { Remove = 2, Save = 3, Load = 4 };

// Warns and gives false when the file cannot be read or written; the property is then left as it was.
bool LoadResourceDatabase(const std::string& path, ResourceCommand command);
// The RESOURCE_MANAGER text of the root window; none without the property.
std::optional<std::string> ResourceText();
void FreeClientResourceOptions();
// Whether a resource line has given a client keys that toggle its keyboard language.
bool LanguageToggleActive();
// Fills the desktop's hooks that ask for a client's options.
void InstallClientResourceOptions();

}  // namespace xserver
