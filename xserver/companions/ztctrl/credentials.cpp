#include "xserver/companions/ztctrl/credentials.h"

#include <windows.h>

#include <dpapi.h>

#include "base/text.h"
#include "base/win/registry.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace ztctrl {
namespace {

constexpr char kDefaultUserValue[] = "DefaultUser";

// Host names are kept in lower case; a backslash cannot reach the key's path.
std::string HostKey(const std::string& host) {
  return std::string(kProductKey) + "\\Credentials\\" + base::ReplaceAll(base::ToLower(host), "\\", "_");
}

std::string UserKey(const std::string& host, const std::string& user) {
  return HostKey(host) + "\\" + base::ReplaceAll(user, "\\", "_");
}

struct LocalBlob {
  DATA_BLOB blob{};
  ~LocalBlob() { LocalFree(blob.pbData); }
};

}  // namespace

std::optional<std::string> DefaultCredentialUser(const std::string& host) {
  if (host.empty()) return std::nullopt;
  auto user = win::RegistryKey::Open(HKEY_CURRENT_USER, HostKey(host)).ReadText(kDefaultUserValue);
  if (!user || user->empty()) return std::nullopt;
  return user;
}

std::optional<std::string> ReadCredentialText(const std::string& host, const std::string& user, const char* key) {
  if (host.empty() || user.empty()) return std::nullopt;
  auto sealed = win::RegistryKey::Open(HKEY_CURRENT_USER, UserKey(host, user)).ReadBinary(key);
  if (!sealed) return std::nullopt;
  DATA_BLOB in{static_cast<DWORD>(sealed->size()), sealed->data()};
  LocalBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
    return std::nullopt;
  std::string text(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
  SecureZeroMemory(out.blob.pbData, out.blob.cbData);
  return text;
}

bool WriteCredentialText(const std::string& host, const std::string& user, const char* key, const std::string& text) {
  if (text.size() > kLongestCredentialText || host.empty() || user.empty()) return false;
  std::string plain = text;
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
  LocalBlob out;
  const bool sealed =
      CryptProtectData(&in, L"Vantorel X", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
  SecureZeroMemory(plain.data(), plain.size());
  if (!sealed) return false;
  const auto userKey = win::RegistryKey::Create(HKEY_CURRENT_USER, UserKey(host, user));
  return userKey.WriteBinary(key, {out.blob.pbData, out.blob.cbData}) &&
         win::RegistryKey::Create(HKEY_CURRENT_USER, HostKey(host)).WriteText(kDefaultUserValue, user);
}

int32_t ReadCredentialNumber(const std::string& host, const std::string& user, const char* key, int32_t fallback) {
  if (host.empty() || user.empty()) return fallback;
  const auto number = win::RegistryKey::Open(HKEY_CURRENT_USER, UserKey(host, user)).ReadNumber(key);
  return number ? static_cast<int32_t>(*number) : fallback;
}

bool WriteCredentialNumber(const std::string& host, const std::string& user, const char* key, int32_t number) {
  if (host.empty() || user.empty()) return false;
  return win::RegistryKey::Create(HKEY_CURRENT_USER, UserKey(host, user)).WriteNumber(key, static_cast<DWORD>(number));
}

bool RegisterCredentialHost(const std::string& host) {
  if (host.empty()) return false;
  const auto key = win::RegistryKey::Create(HKEY_CURRENT_USER, HostKey(host));
  return key != nullptr;
}

}  // namespace ztctrl
