// The terminal's values in the registry. A user's own value hides the one that an administrator set for the machine.
#pragma once

#include "base/win/registry.h"

namespace terminal::usek {

inline constexpr char kProductKey[] = "Software\\Vantorel\\Kesta";

enum class RegistryScope { User = 1, Machine = 7 };

std::optional<DWORD> ReadRegistryNumber(RegistryScope scope, const std::string& section, const std::string& name);
std::optional<std::string> ReadRegistryText(RegistryScope scope, const std::string& section, const std::string& name);

// These work on the user's values.
bool WriteRegistryNumber(const std::string& section, const std::string& name, DWORD number);
bool WriteRegistryText(const std::string& section, const std::string& name, const std::string& text);
void DeleteRegistryValue(const std::string& section, const std::string& name);

// A key below the product's; the empty section is the product's key itself.
win::RegistryKey OpenProductKey(RegistryScope scope, const std::string& section);
win::RegistryKey CreateProductKey(const std::string& section);

}  // namespace terminal::usek
