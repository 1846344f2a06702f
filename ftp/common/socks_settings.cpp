#include "ftp/common/socks_settings.h"

#include "ftp/common/registry_values.h"
#include "ftp/common/settings.h"

namespace ftp {
namespace {

constexpr char kSocksKey[] = "SOFTWARE\\Vantorel\\SOCKS";

struct StoredProxy {
  bool Visit(const auto& visit) {
    return visit("Server", host) && visit("Port", port) && visit("User Name", user) &&
           visit("Password", StoredPassword{password, PasswordsMayBeSaved()});
  }

  CFtpString host;
  uint16_t port = kSocksPort;
  CFtpString user;
  CFtpString password;
};

}  // namespace

SocksProxy LoadSocksProxy() {
  StoredProxy stored;
  stored.Visit(ValueReader{kSocksKey, ValueReader::Missing::Skip});
  return {stored.host.String(), stored.port, stored.user.String(), stored.password.String()};
}

bool SaveSocksProxy(const SocksProxy& proxy) {
  StoredProxy stored{CFtpString{proxy.host}, proxy.port, CFtpString{proxy.user}, CFtpString{proxy.password}};
  return stored.Visit(ValueWriter{kSocksKey});
}

}  // namespace ftp
