#include "terminal/companions/usek6x/product_registry.h"

namespace terminal::usek {
namespace {

std::string PathOf(const std::string& section) {
  return section.empty() ? kProductKey : kProductKey + ('\\' + section);
}

template <class Read>
auto ReadValue(RegistryScope scope, const std::string& section, const std::string& name, Read read) {
  auto value = (OpenProductKey(scope, section).*read)(name);
  if (!value && scope == RegistryScope::User) value = (OpenProductKey(RegistryScope::Machine, section).*read)(name);
  return value;
}

}  // namespace

win::RegistryKey OpenProductKey(RegistryScope scope, const std::string& section) {
  return win::RegistryKey::Open(scope == RegistryScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, PathOf(section));
}

win::RegistryKey CreateProductKey(const std::string& section) {
  return win::RegistryKey::Create(HKEY_CURRENT_USER, PathOf(section));
}

std::optional<DWORD> ReadRegistryNumber(RegistryScope scope, const std::string& section, const std::string& name) {
  return ReadValue(scope, section, name, &win::RegistryKey::ReadNumber);
}

std::optional<std::string> ReadRegistryText(RegistryScope scope, const std::string& section, const std::string& name) {
  return ReadValue(scope, section, name, &win::RegistryKey::ReadText);
}

bool WriteRegistryNumber(const std::string& section, const std::string& name, DWORD number) {
  return CreateProductKey(section).WriteNumber(name, number);
}

bool WriteRegistryText(const std::string& section, const std::string& name, const std::string& text) {
  return CreateProductKey(section).WriteText(name, text);
}

void DeleteRegistryValue(const std::string& section, const std::string& name) {
  win::RegistryKey::Open(HKEY_CURRENT_USER, PathOf(section), KEY_SET_VALUE).DeleteValue(name);
}

}  // namespace terminal::usek
