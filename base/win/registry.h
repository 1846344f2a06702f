// Typed access to the registry. A key that could not be opened is still safe to use: it reads nothing and writes
// nothing. A value of the wrong type reads as absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/win/handles.h"

namespace win {

class RegistryKey {
 public:
  struct Value {
    DWORD type;
    base::ByteVector bytes;
  };

  RegistryKey() = default;
  static RegistryKey Open(HKEY parent, const std::string& path, REGSAM access = KEY_READ);
  static RegistryKey Create(HKEY parent, const std::string& path, REGSAM access = KEY_READ | KEY_WRITE);

  operator HKEY() const { return key_; }

  // The empty name is the key's default value.
  std::optional<Value> Read(const std::string& name) const;
  std::optional<DWORD> ReadNumber(const std::string& name) const;
  std::optional<std::string> ReadText(const std::string& name) const;
  std::optional<base::ByteVector> ReadBinary(const std::string& name) const;

  bool Write(const std::string& name, DWORD type, base::ByteSpan bytes) const;
  bool WriteNumber(const std::string& name, DWORD number) const;
  bool WriteText(const std::string& name, const std::string& text) const;
  bool WriteBinary(const std::string& name, base::ByteSpan bytes) const;
  bool DeleteValue(const std::string& name) const;

  std::vector<std::string> SubkeyNames() const;
  std::vector<std::string> ValueNames() const;

 private:
  Owner<HKEY, RegCloseKey> key_;
};

// Removes a key with all below it; true when it is gone. An empty path is refused.
bool DeleteRegistryTree(HKEY parent, const std::string& path);

}  // namespace win
