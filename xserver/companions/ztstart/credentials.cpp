#include "xserver/companions/ztstart/credentials.h"

#include <windows.h>

#include <dpapi.h>

#include "base/text.h"
#include "base/win/registry.h"

namespace ztstart {
namespace {

constexpr char kCredentialsKey[] = "Software\\Vantorel\\X\\Credentials";
constexpr char kPasswordValue[] = "Password";

// Host names are kept in lower case; a backslash cannot reach the key's path.
std::string KeyOf(const std::string& host, const std::string& user) {
  return std::string(kCredentialsKey) + "\\" + base::ReplaceAll(base::ToLower(host), "\\", "_") + "\\" +
         base::ReplaceAll(user, "\\", "_");
}

struct LocalBlob {
  DATA_BLOB blob{};
  ~LocalBlob() { LocalFree(blob.pbData); }
};

}  // namespace

std::optional<std::string> StoredPassword(const std::string& host, const std::string& user) {
  const auto key = win::RegistryKey::Open(HKEY_CURRENT_USER, KeyOf(host, user));
  auto sealed = key.ReadBinary(kPasswordValue);
  if (!sealed) return std::nullopt;
  DATA_BLOB in{static_cast<DWORD>(sealed->size()), sealed->data()};
  LocalBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
    return std::nullopt;
  std::string password(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
  SecureZeroMemory(out.blob.pbData, out.blob.cbData);
  return password;
}

bool StorePassword(const std::string& host, const std::string& user, const std::string& password) {
  if (password.size() > kLongestPassword || host.empty()) return false;
  std::string plain = password;
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
  LocalBlob out;
  const bool sealed =
      CryptProtectData(&in, L"Vantorel X", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob);
  SecureZeroMemory(plain.data(), plain.size());
  if (!sealed) return false;
  const auto key = win::RegistryKey::Create(HKEY_CURRENT_USER, KeyOf(host, user));
  return key.WriteBinary(kPasswordValue, {out.blob.pbData, out.blob.cbData});
}

bool ForgetPassword(const std::string& host, const std::string& user) {
  return win::RegistryKey::Open(HKEY_CURRENT_USER, KeyOf(host, user), KEY_WRITE).DeleteValue(kPasswordValue);
}

}  // namespace ztstart
