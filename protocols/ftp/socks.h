// Connections through a SOCKS version 5 proxy (RFC 1928), with its optional login (RFC 1929).
#pragma once

#include "protocols/ftp/network.h"

namespace ftp {

inline constexpr std::uint16_t kSocksPort = 1080;

struct SocksProxy {
  std::string host;
  std::uint16_t port = kSocksPort;
  std::string user;  // empty: no login
  std::string password;
};

// The proxy resolves `host`.
Result<std::unique_ptr<Connection>> ConnectThroughSocks(Network& network, const SocksProxy& proxy,
                                                        const std::string& host, std::uint16_t port, Patience patience);

}  // namespace ftp
