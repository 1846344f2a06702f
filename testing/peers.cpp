/*
 * Starts peer scripts as host processes and holds each constructor until the peer can be used.
 * Peer passes a free port and the account in environment variables, then polls with trial
 * connections. ScriptedModem links a serial port's name to its line and waits for "ready" in the
 * log. Either one throws with the log when its script has ended early.
 */
#include "testing/peers.h"

#include <stdexcept>

#include "base/text.h"

#ifdef _WIN32
#include "base/win/registry.h"
#endif
#include "testing/tcp.h"

namespace testing {

// process_ is the last member, so it is destroyed first and the script stops before its folders
// are removed.
Peer::Peer(std::string_view script, std::string_view options) : port_(FreePort()) {
  process_.emplace(base::Format("cd %s && PEER_PORT=%d PEER_HOME=%s PEER_USER=%s PEER_PASSWORD=%s exec bash %s %s",
                                ShellQuote(work_.Path()).c_str(), port_, ShellQuote(home_.Path()).c_str(), kPeerUser,
                                kPeerPassword, ShellQuote(SourcePath("testing/peers/").append(script)).c_str(),
                                ShellQuote(options).c_str()));
  // A script that ends early stops the wait at once; the second Status() tells that case from a
  // connection.
  if (!Eventually([&] { return process_->Status() || TcpConnection::TryConnect(port_); }) || process_->Status())
    throw std::runtime_error{std::string{script} + " did not start: " + Log()};
}

ScriptedModem::ScriptedModem(std::string_view port, std::initializer_list<std::string_view> answers) {
  const std::string line = work_.Path("line");
  std::string arguments;
  for (const std::string_view answer : answers) arguments += ' ' + ShellQuote(answer);
  // In double quotes rather than through ShellQuote, so that bash still expands $WINEPREFIX.
  // "COM7" gives the link dosdevices/com7.
  const std::string device = "\"$WINEPREFIX/dosdevices/" + base::ToLower(port) + '"';
  process_.emplace(base::Format("ln -sfn %s %s && exec python3 %s %s%s", ShellQuote(line).c_str(), device.c_str(),
                                ShellQuote(SourcePath("testing/peers/modem")).c_str(), ShellQuote(line).c_str(),
                                arguments.c_str()));
#ifdef _WIN32
  win::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Wine\\Ports").WriteText(std::string{port}, line);
#endif
  if (!WaitForLog("ready") || process_->Status()) throw std::runtime_error{"the modem did not start: " + Log()};
}

}  // namespace testing
