// Registering COM classes without administrator rights.
#pragma once

#include <windows.h>

#include <string>

#include "base/win/registry.h"

namespace com {

// "{xxxxxxxx-xxxx-...}"
std::string GuidText(const GUID& guid);

// A key below HKEY_CLASSES_ROOT: the machine's where that may be written, else the user's own.
win::RegistryKey CreateClassesKey(const std::string& path);
// Removes the key from both.
bool DeleteClassesKey(const std::string& path);

enum class ServerKind { InProcess, Local };

struct ClassRegistration {
  CLSID clsid;
  const char* description;
  ServerKind kind;
  const char* progId = nullptr;
};

// The server is the program or DLL that this code is linked into.
bool RegisterServerClass(const ClassRegistration& registration);
bool UnregisterServerClass(const ClassRegistration& registration);

}  // namespace com
