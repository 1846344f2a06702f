// The COM components that the server relies on: the client starter's local server, and the system's automation
// library. Their registration is checked at every start and repaired, asking first where another copy of the server
// holds it.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

enum class RegistrationState { Registered, Missing, OtherCopy };

struct ComComponent {
  const char* file;
  const char* key;  // below HKEY_CLASSES_ROOT
  bool isDll;
  bool systemFile;     // found on the system path, not in the program directory
  bool withoutAsking;  // registered at once
  RegistrationState state = RegistrationState::Registered;
};

RegistrationState ComComponentRegistrationState(const ComComponent& component);
void CheckComComponents(HINSTANCE instance);
// The option "regcom".
void RegisterAllComComponents();

}  // namespace xserver
