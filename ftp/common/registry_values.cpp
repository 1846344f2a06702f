#include "ftp/common/registry_values.h"

#include <algorithm>

#include "ftp/common/password.h"

namespace ftp {

bool WriteRegValue(HKEY root, const std::string& path, const char* name, const void* data, DWORD size, DWORD type) {
  return win::RegistryKey::Create(root, path).Write(name, type, {static_cast<const uint8_t*>(data), size});
}

bool WriteRegString(HKEY root, const std::string& path, const char* name, const char* text) {
  if (!text) text = "";
  return WriteRegValue(root, path, name, text, lstrlenA(text) + 1, REG_SZ);
}

bool WriteRegDword(HKEY root, const std::string& path, const char* name, DWORD number) {
  return WriteRegValue(root, path, name, &number, sizeof number, REG_DWORD);
}

bool ReadRegValue(HKEY root, const std::string& path, const char* name, void* buffer, DWORD size) {
  const auto value = win::RegistryKey::Open(root, path).Read(name);
  if (!value || value->bytes.size() > size) return false;
  std::ranges::copy(value->bytes, static_cast<uint8_t*>(buffer));
  return true;
}

bool ReadRegDword(HKEY root, const std::string& path, const char* name, DWORD& number) {
  const auto value = win::RegistryKey::Open(root, path).ReadNumber(name);
  if (value) number = *value;
  return value.has_value();
}

std::optional<std::string> ReadRegText(const win::RegistryKey& key, const char* name) {
  auto text = key.ReadText(name);
  if (text && text->size() + 1 > kRegTextRoom) return std::nullopt;
  return text;
}

bool ValueReader::operator()(const char* name, CFtpString& field) const {
  const auto text = ReadRegText(key_, name);
  if (text) field = *text;
  return text || skipMissing_;
}

// A scrambled password is twice as long as the clear one and more, so it is read whatever its length.
bool ValueReader::operator()(const char* name, StoredPassword field) const {
  const auto text = key_.ReadText(name);
  if (text) UnscramblePassword(field.text = *text);
  return text || skipMissing_;
}

bool ValueWriter::operator()(const char* name, StoredPassword field) const {
  CFtpString stored;
  if (field.keep) ScramblePassword(stored = field.text);
  return (*this)(name, stored);
}

}  // namespace ftp
