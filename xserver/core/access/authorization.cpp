#include "xserver/core/access/authorization.h"

#include <algorithm>
#include <deque>
#include <new>

#include "base/text.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/access/security_query.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/platform/platform.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

constexpr size_t kCookieSize = 16;
constexpr char kAuthorityFileName[] = "ztauth";

struct Cookie {
  std::vector<uint8_t> data;
  XID id;
};

std::deque<Cookie> cookies;  // newest first
std::optional<FileContents> loadedFile;

// Takes the same time wherever the two differ.
bool SameSecret(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

auto FindCookie(std::string_view protocol, std::span<const uint8_t> data) {
  if (protocol != kCookieProtocol) return cookies.end();
  return std::ranges::find_if(cookies, [&](const Cookie& cookie) { return SameSecret(cookie.data, data); });
}

// The contents count too, since the file can change twice within the second that its time tells.
void LoadAuthorizationIfChanged() {
  std::optional<FileContents> file = ReadFileContents(StoredSetting(StringSetting::UserDirectory) + kAuthorityFileName);
  if (file && loadedFile && file->modified <= loadedFile->modified && file->bytes == loadedFile->bytes) return;
  loadedFile = std::move(file);
  bool loadedAny = false;
  if (loadedFile) {
    for (const AuthRecord& record : ParseAuthorityFile(loadedFile->bytes))
      loadedAny |= AddAuthorization(record.protocol, record.data);
  }
  if (loadedAny)
    DisableLocalHosts();
  else
    EnableLocalHosts();
}

// Nothing when memory runs out.
std::optional<std::string> FormatCookieHex(std::span<const uint8_t> data) {
  try {
    std::string text = std::string(kCookieProtocol) + "  ";
    for (const uint8_t byte : data) text += base::Format("%02X", byte);
    return text;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

XID CheckAuthorization(std::string_view protocol, std::span<const uint8_t> data, ClientRec& client) {
  LoadAuthorizationIfChanged();
  if (protocol == kQuerySecurityProtocol) return AuthSecurityCheck(data, client) ? kNone : kNoAuthorization;
  return AuthorizationToID(protocol, data);
}

void ResetAuthorization() {
  cookies.clear();
  loadedFile.reset();
}

bool AddAuthorization(std::string_view protocol, std::span<const uint8_t> data) {
  if (protocol != kCookieProtocol) return false;
  try {
    cookies.push_front({{data.begin(), data.end()}, FakeClientID(0)});
  } catch (const std::bad_alloc&) {
    return false;  // nothing was added
  }
  return true;
}

bool RemoveAuthorization(std::string_view protocol, std::span<const uint8_t> data) {
  const auto cookie = FindCookie(protocol, data);
  if (cookie == cookies.end()) return false;
  cookies.erase(cookie);
  return true;
}

XID AuthorizationToID(std::string_view protocol, std::span<const uint8_t> data) {
  const auto cookie = FindCookie(protocol, data);
  return cookie == cookies.end() ? kNoAuthorization : cookie->id;
}

std::optional<AuthRecord> AuthorizationFromID(XID id) {
  const auto cookie = std::ranges::find(cookies, id, &Cookie::id);
  if (cookie == cookies.end()) return std::nullopt;
  return AuthRecord{std::string(kCookieProtocol), cookie->data};
}

bool MitHasCookies() { return !cookies.empty(); }

std::optional<GeneratedAuthorization> GenerateAuthorization(std::string_view protocol, std::span<const uint8_t> seed) {
  GeneratedAuthorization generated{};
  try {
    generated.data.resize(kCookieSize);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::vector<uint8_t>& data = generated.data;
  if (!GenerateRandomData(data)) return std::nullopt;
  for (size_t i = 0; i < seed.size(); ++i) data[i % kCookieSize] += seed[i];
  if (!AddAuthorization(protocol, data)) return std::nullopt;
  generated.id = cookies.front().id;
  return generated;
}

bool GenerateLocalCookie() {
  const std::optional<GeneratedAuthorization> cookie = GenerateAuthorization(kCookieProtocol, {});
  if (!cookie) return false;
  const int32_t timeout = StoredSetting(Setting::LocalCookieTimeout);
  if (!securityHooks.AddTimedAuthorization(cookie->id, static_cast<uint32_t>(timeout))) {
    RemoveAuthorization(kCookieProtocol, cookie->data);
    return false;
  }
  LogInformationMessage(Message::LocalCookieGenerated, cookie->id, timeout);
  const std::optional<std::string> text = FormatCookieHex(cookie->data);
  return text && StoreSetting(StringSetting::LocalCookie, *text);
}

void RegisterAuthorizations() {
  for (const std::string_view protocol : kAuthorizationProtocols) XdmcpRegisterAuthorization(protocol);
}

}  // namespace xserver
