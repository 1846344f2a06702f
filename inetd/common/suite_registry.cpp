#include "inetd/common/suite_registry.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/text.h"

namespace inetd {
namespace {

using win::RegistryKey;

HKEY RootKey(Root root) { return root == Root::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

RegistryKey OpenSuiteKey(Root root, const std::string& subkey, REGSAM access) {
  if (subkey.empty()) return {};
  const std::string path = SuiteRootPath() + subkey;
  if (access & KEY_SET_VALUE) {
    char keyClass[] = "VQS Application Data";
    win::Owner<HKEY, RegCloseKey> created;
    RegCreateKeyExA(RootKey(root), path.c_str(), 0, keyClass, 0, access, nullptr, created.Put(), nullptr);
  }
  return RegistryKey::Open(RootKey(root), path, access);
}

std::optional<RegistryKey::Value> QuerySuiteValue(Root root, const std::string& subkey, const std::string& name) {
  auto value = OpenSuiteKey(root, subkey, KEY_READ).Read(name);
  if (value || root == Root::Machine || subkey.empty()) return value;
  return RegistryKey::Open(HKEY_USERS, ".Default\\" + SuiteRootPath() + subkey).Read(name);
}

std::string TextOf(const RegistryKey::Value& value) {
  return std::string{base::ByteReader{value.bytes}.FixedText(value.bytes.size())};
}

}  // namespace

std::string SuiteRootPath() { return "Software\\Vantorel\\"; }

bool ReadSuiteBool(Root root, const std::string& subkey, const std::string& name, bool fallback) {
  constexpr size_t kLongestValue = 32;
  const auto value = QuerySuiteValue(root, subkey, name);
  if (!value || value->bytes.empty() || value->bytes.size() > kLongestValue) return fallback;
  if (value->type == REG_BINARY || value->type == REG_DWORD) return value->bytes[0] == 1;
  if (value->type == REG_SZ && base::EqualsIgnoringCase(TextOf(*value), "true")) return true;
  if (value->type == REG_SZ && base::EqualsIgnoringCase(TextOf(*value), "false")) return false;
  return fallback;
}

bool WriteSuiteBool(Root root, const std::string& subkey, const std::string& name, bool value) {
  const uint8_t byte[] = {value};
  return OpenSuiteKey(root, subkey, KEY_WRITE).WriteBinary(name, byte);
}

DWORD ReadSuiteNumber(Root root, const std::string& subkey, const std::string& name, DWORD fallback) {
  const auto value = QuerySuiteValue(root, subkey, name);
  return value && value->bytes.size() == sizeof(DWORD) ? base::ByteReader{value->bytes}.U32() : fallback;
}

bool WriteSuiteNumber(Root root, const std::string& subkey, const std::string& name, DWORD value) {
  return OpenSuiteKey(root, subkey, KEY_WRITE).WriteNumber(name, value);
}

SuiteBlock ReadSuiteBlock(Root root, const std::string& subkey, const std::string& name, const SuiteBlock& fallback) {
  SuiteBlock block = fallback;
  const auto value = QuerySuiteValue(root, subkey, name);
  if (value && value->bytes.size() == block.size()) std::ranges::copy(value->bytes, block.begin());
  return block;
}

bool WriteSuiteBlock(Root root, const std::string& subkey, const std::string& name, const SuiteBlock& block) {
  return OpenSuiteKey(root, subkey, KEY_WRITE).WriteBinary(name, block);
}

std::string ReadSuiteText(Root root, const std::string& subkey, const std::string& name, const std::string& fallback) {
  const auto value = QuerySuiteValue(root, subkey, name);
  return value ? TextOf(*value) : fallback;
}

bool WriteSuiteText(Root root, const std::string& subkey, const std::string& name, const std::string& text) {
  return OpenSuiteKey(root, subkey, KEY_WRITE).WriteText(name, text);
}

bool DeleteSuiteKey(Root root, const std::string& subkey) {
  return !subkey.empty() && RegDeleteKeyA(RootKey(root), (SuiteRootPath() + subkey).c_str()) == ERROR_SUCCESS;
}

bool DeleteSuiteValue(Root root, const std::string& subkey, const std::string& name) {
  return OpenSuiteKey(root, subkey, KEY_WRITE).DeleteValue(name);
}

std::vector<std::string> ListSuiteSubkeys(Root root, const std::string& subkey) {
  return OpenSuiteKey(root, subkey, KEY_READ).SubkeyNames();
}

std::vector<std::string> ListSuiteValueNames(Root root, const std::string& subkey) {
  return OpenSuiteKey(root, subkey, KEY_READ).ValueNames();
}

}  // namespace inetd
