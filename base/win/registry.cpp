#include "base/win/registry.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace win {
namespace {

template <class Enumerate>
std::vector<std::string> CollectNames(Enumerate enumerate) {
  constexpr DWORD kLongestName = 16383;
  std::string buffer(kLongestName + 1, '\0');
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (enumerate(index, buffer.data(), &length) != ERROR_SUCCESS) return names;
    names.push_back(buffer.substr(0, length));
  }
}

}  // namespace

RegistryKey RegistryKey::Open(HKEY parent, const std::string& path, REGSAM access) {
  RegistryKey opened;
  SetLastError(RegOpenKeyExA(parent, path.c_str(), 0, access, opened.key_.Put()));
  return opened;
}

RegistryKey RegistryKey::Create(HKEY parent, const std::string& path, REGSAM access) {
  RegistryKey created;
  SetLastError(RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, access, nullptr, created.key_.Put(), nullptr));
  return created;
}

std::optional<RegistryKey::Value> RegistryKey::Read(const std::string& name) const {
  constexpr DWORD kUsualSize = 256;
  Value value{};
  DWORD size = kUsualSize;
  LSTATUS status;
  do {
    value.bytes.resize(size);
    status = RegQueryValueExA(key_, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
  } while (status == ERROR_MORE_DATA);
  if (status != ERROR_SUCCESS) return std::nullopt;
  value.bytes.resize(size);
  return value;
}

std::optional<DWORD> RegistryKey::ReadNumber(const std::string& name) const {
  const auto value = Read(name);
  if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(DWORD)) return std::nullopt;
  return base::ByteReader{value->bytes}.U32();
}

std::optional<std::string> RegistryKey::ReadText(const std::string& name) const {
  const auto value = Read(name);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  return std::string{base::ByteReader{value->bytes}.FixedText(value->bytes.size())};
}

std::optional<base::ByteVector> RegistryKey::ReadBinary(const std::string& name) const {
  auto value = Read(name);
  if (!value || value->type != REG_BINARY) return std::nullopt;
  return std::move(value->bytes);
}

bool RegistryKey::Write(const std::string& name, DWORD type, base::ByteSpan bytes) const {
  return RegSetValueExA(key_, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool RegistryKey::WriteNumber(const std::string& name, DWORD number) const {
  return Write(name, REG_DWORD, base::ByteWriter{}.U32(number).View());
}

bool RegistryKey::WriteText(const std::string& name, const std::string& text) const {
  return Write(name, REG_SZ, base::ByteWriter{}.CString(text).View());
}

bool RegistryKey::WriteBinary(const std::string& name, base::ByteSpan bytes) const {
  return Write(name, REG_BINARY, bytes);
}

bool RegistryKey::DeleteValue(const std::string& name) const {
  return RegDeleteValueA(key_, name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> RegistryKey::SubkeyNames() const {
  return CollectNames([&](DWORD index, char* name, DWORD* length) {
    return RegEnumKeyExA(key_, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::string> RegistryKey::ValueNames() const {
  return CollectNames([&](DWORD index, char* name, DWORD* length) {
    return RegEnumValueA(key_, index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

bool DeleteRegistryTree(HKEY parent, const std::string& path) {
  if (path.empty()) return false;
  for (const std::string& child : RegistryKey::Open(parent, path).SubkeyNames())
    DeleteRegistryTree(parent, path + '\\' + child);
  const LSTATUS status = RegDeleteKeyA(parent, path.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace win
