#include "testing/peers.h"

#include <stdexcept>

#include "base/text.h"
#include "testing/tcp.h"

namespace testing {

Peer::Peer(std::string_view script, std::string_view options) : port_(FreePort()) {
  process_.emplace(base::Format("cd %s && PEER_PORT=%d PEER_HOME=%s PEER_USER=%s PEER_PASSWORD=%s exec bash %s %s",
                                ShellQuote(work_.Path()).c_str(), port_, ShellQuote(home_.Path()).c_str(), kPeerUser,
                                kPeerPassword, ShellQuote(SourcePath("testing/peers/").append(script)).c_str(),
                                ShellQuote(options).c_str()));
  if (!Eventually([&] { return process_->Status() || TcpConnection::TryConnect(port_); }) || process_->Status())
    throw std::runtime_error{std::string{script} + " did not start: " + Log()};
}

}  // namespace testing
