// Where the FTP suite keeps its state, and moving the fields of its records to and from there.
// A record lists its values once, as calls of a visitor; the reader and the writer are visitors.
#pragma once

#include <concepts>
#include <optional>
#include <string>

#include "base/win/registry.h"
#include "ftp/common/ftp_string.h"

namespace ftp {

// Below HKEY_CURRENT_USER.
inline constexpr char kProductKey[] = "SOFTWARE\\Vantorel\\FTP Vicinity\\";
inline constexpr char kSitesKey[] = "SOFTWARE\\Vantorel\\FTP Vicinity\\Ftp Sites\\";
inline constexpr char kFtpSettingsKey[] = "SOFTWARE\\Vantorel\\FTP Vicinity\\Ftp Settings";
inline constexpr char kClientSettingsKey[] = "SOFTWARE\\Vantorel\\FTP Vicinity\\Vantorel FTP Client\\Settings";

// A stored text is read through a buffer of this many bytes, its NUL included: a longer one reads as missing.
inline constexpr DWORD kRegTextRoom = MAX_PATH;

// Single values. Writing creates the key; a failed read leaves the caller's data as it was.
bool WriteRegValue(HKEY root, const std::string& path, const char* name, const void* data, DWORD size, DWORD type);
bool WriteRegString(HKEY root, const std::string& path, const char* name, const char* text);
bool WriteRegDword(HKEY root, const std::string& path, const char* name, DWORD number);
bool ReadRegValue(HKEY root, const std::string& path, const char* name, void* buffer, DWORD size);
bool ReadRegDword(HKEY root, const std::string& path, const char* name, DWORD& number);
// A text of the records: absent, of another type, or longer than the text room reads as missing.
std::optional<std::string> ReadRegText(const win::RegistryKey& key, const char* name);

template <class T>
concept StoredNumber = std::integral<T> || std::is_enum_v<T>;

// A text that is stored scrambled, and only when it is to be kept.
struct StoredPassword {
  CFtpString& text;
  bool keep;
};

class ValueReader {
 public:
  enum class Missing { Skip, Fail };

  ValueReader(const std::string& path, Missing missing)
      : key_(win::RegistryKey::Open(HKEY_CURRENT_USER, path)), skipMissing_(missing == Missing::Skip) {}

  bool HasText(const char* name) const { return ReadRegText(key_, name).has_value(); }
  bool HasNumber(const char* name) const { return key_.ReadNumber(name).has_value(); }

  bool operator()(const char* name, CFtpString& field) const;
  bool operator()(const char* name, StoredPassword field) const;
  template <StoredNumber T>
  bool operator()(const char* name, T& field) const {
    const auto number = key_.ReadNumber(name);
    if (number) field = static_cast<T>(*number);
    return number || skipMissing_;
  }

 private:
  win::RegistryKey key_;
  bool skipMissing_;
};

class ValueWriter {
 public:
  explicit ValueWriter(const std::string& path) : key_(win::RegistryKey::Create(HKEY_CURRENT_USER, path)) {}

  bool operator()(const char* name, const CFtpString& field) const { return key_.WriteText(name, field.Text()); }
  bool operator()(const char* name, StoredPassword field) const;
  // A 16-bit field is sign-extended.
  template <StoredNumber T>
  bool operator()(const char* name, T field) const {
    return key_.WriteNumber(name, static_cast<DWORD>(static_cast<int32_t>(field)));
  }

 private:
  win::RegistryKey key_;
};

}  // namespace ftp
