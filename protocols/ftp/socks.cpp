/*
 * Opens a connection to the proxy and has it reach the real host, after which the same connection
 * carries the caller's data. The handshake runs strictly in order: offer login methods, log in if
 * the proxy asks for it, then request the host. Every answer is read to an exact size, because a
 * byte too many or too few would corrupt the data that follows. A failure at any step gives up the
 * connection and returns a Status fit for the user.
 */
#include "protocols/ftp/socks.h"

namespace ftp {
namespace {

constexpr char kVersion = 5;
constexpr char kLoginVersion = 1;
constexpr char kSucceeded = 0;
constexpr char kReserved = 0;
constexpr char kConnectCommand = 1;
constexpr std::size_t kLongestText = 255;

enum Method : char { kNoLogin = 0, kPasswordLogin = 2 };
enum AddressType : char { kIpv4 = 1, kHostName = 3, kIpv6 = 4 };

constexpr const char* kRefusals[] = {
    "general failure",    "not allowed",  "network unreachable",   "host unreachable",
    "connection refused", "time expired", "command not supported", "address type not supported",
};

// Puts a length byte before the text. The text must not exceed kLongestText, which
// ConnectThroughSocks checks before the handshake starts.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }

Status NotSocks() { return {Error::Protocol, "The proxy server does not speak SOCKS version 5."}; }

// Keeps a reference to the connection, which must outlive it. LogIn has to succeed before Connect
// is called.
class Handshake {
 public:
  Handshake(Connection& connection, Patience patience) : connection_(connection), patience_(patience) {}

  Status LogIn(const SocksProxy& proxy) {
    // Password login is offered only when there is a user. The braces build strings of raw bytes,
    // in which the zero of kNoLogin counts as a character.
    const std::string methods = proxy.user.empty() ? std::string{kNoLogin} : std::string{kNoLogin, kPasswordLogin};
    const auto choice = Exchange(kVersion + Counted(methods), 2);
    if (!choice) return choice.Outcome();
    if ((*choice)[0] != kVersion) return NotSocks();
    if ((*choice)[1] == kNoLogin) return {};
    if ((*choice)[1] == kPasswordLogin) {
      const auto verdict = Exchange(kLoginVersion + Counted(proxy.user) + Counted(proxy.password), 2);
      // Returns both a broken exchange and an accepted login. A rejected login falls through to
      // the refusal below, as does a method other than these two.
      if (!verdict || (*verdict)[1] == kSucceeded) return verdict.Outcome();
    }
    return {Error::Refused, "The SOCKS proxy server refused the login."};
  }

  Status Connect(const std::string& host, std::uint16_t port) {
    std::string request{kVersion, kConnectCommand, kReserved, kHostName};
    request += Counted(host);
    // The port goes high byte first: 1025 is sent as 4, 1.
    request += {static_cast<char>(port >> 8), static_cast<char>(port)};
    // The fifth byte is the length of a host name, or the first byte of an address.
    const auto answer = Exchange(request, 5);
    if (!answer) return answer.Outcome();
    if ((*answer)[0] != kVersion) return NotSocks();
    if (const auto code = static_cast<unsigned char>((*answer)[1]); code != kSucceeded) {
      // Codes start at 1, so code 5 picks index 4, "connection refused". Codes beyond the table
      // read as a general failure.
      const char* reason = kRefusals[code <= std::size(kRefusals) ? code - 1 : 0];
      return {Error::Network, "The SOCKS proxy server cannot reach " + host + ": " + reason + "."};
    }
    // The cast keeps a length above 127 from turning negative where char is signed.
    return SkipBoundAddress((*answer)[3], static_cast<unsigned char>((*answer)[4]));
  }

 private:
  Status SkipBoundAddress(char type, std::size_t firstByte) {
    constexpr std::size_t kIpv4Size = 4;
    constexpr std::size_t kIpv6Size = 16;
    if (type != kIpv4 && type != kIpv6 && type != kHostName) return NotSocks();
    // One byte of the address has been read already. An IPv4 address leaves 3 and the port 2, so 5
    // more are received; for a host name that first byte is the length of what remains.
    const std::size_t rest = type == kHostName ? firstByte : (type == kIpv4 ? kIpv4Size : kIpv6Size) - 1;
    return Receive(rest + sizeof(std::uint16_t)).Outcome();
  }

  Result<std::string> Exchange(const std::string& request, std::size_t answerSize) {
    if (Status sent = connection_.Write(request, patience_); !sent) return sent;
    return Receive(answerSize);
  }

  Result<std::string> Receive(std::size_t size) {
    std::string bytes(size, '\0');
    // A read may deliver less than asked, so it repeats until the buffer is full. The span ends at
    // `size`, which leaves later bytes in the connection.
    for (std::size_t have = 0; have < size;) {
      const auto count = connection_.Read(std::span{bytes}.subspan(have), patience_);
      if (!count) return count.Outcome();
      if (*count == 0) return Status{Error::Network, "The SOCKS proxy server closed the connection."};
      have += *count;
    }
    return bytes;
  }

  Connection& connection_;
  Patience patience_;
};

}  // namespace

Result<std::unique_ptr<Connection>> ConnectThroughSocks(Network& network, const SocksProxy& proxy,
                                                        const std::string& host, std::uint16_t port,
                                                        Patience patience) {
  if (proxy.host.empty()) return Status{Error::InvalidRequest, "No SOCKS proxy server is configured."};
  // Each length must fit in a single byte of the request.
  if (host.size() > kLongestText || proxy.user.size() > kLongestText || proxy.password.size() > kLongestText)
    return Status{Error::InvalidRequest, "A name is too long for the SOCKS proxy server."};
  const auto address = network.Resolve(proxy.host, patience);
  if (!address) return address.Outcome();
  auto connection = network.Connect({*address, proxy.port}, patience);
  if (!connection) return connection;
  Handshake handshake{**connection, patience};
  Status status = handshake.LogIn(proxy);
  if (status) status = handshake.Connect(host, port);
  // Returning the status destroys `connection`, so a half-finished handshake does not reach the
  // caller.
  if (!status) return status;
  return connection;
}

}  // namespace ftp
