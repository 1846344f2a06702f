#include "xserver/companions/ztstart/telnet_session.h"

#include <winsock2.h>

#include <ws2tcpip.h>

#include "base/text.h"
#include "base/win/socket.h"
#include "protocols/telnet/telnet.h"
#include "xserver/companions/tcp_stream/tcp_stream.h"

namespace ztstart {
namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr size_t kReceiveBlock = 4096;

struct HostAndPort {
  std::string host;
  std::string port;
};

// A port may follow the host after a colon.
HostAndPort Split(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return {text, std::to_string(telnet::kDefaultPort)};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

std::string LocalAddress(const win::Socket& connection) {
  sockaddr_in local{};
  int size = sizeof local;
  if (getsockname(connection.Get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) return "";
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return text;
}

bool Flush(const win::Socket& connection, telnet::Client& client) {
  std::string& out = client.Outgoing();
  const bool sent = tcp_stream::SendAll(connection, base::AsBytes(out));
  out.clear();
  return sent;
}

struct Received {
  bool timedOut = false;
  std::string text;  // without the protocol, so perhaps empty
};

// Nothing when the host has closed.
std::optional<Received> ReceiveSome(const win::Socket& connection, telnet::Client& client, int timeoutMillis) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(connection.Get(), &readable);
  timeval wait{timeoutMillis / kMillisecondsPerSecond, (timeoutMillis % kMillisecondsPerSecond) * 1000};
  const int ready = select(0, &readable, nullptr, nullptr, &wait);
  if (ready < 0) return std::nullopt;
  if (ready == 0) return Received{true};
  std::string block(kReceiveBlock, '\0');
  const int received = recv(connection.Get(), block.data(), static_cast<int>(block.size()), 0);
  if (received <= 0) return std::nullopt;
  block.resize(client.Decode({block.data(), static_cast<size_t>(received)}));
  return Received{false, std::move(block)};
}

// The shell reads the command before the log-out, and the connection ends when the shell has gone.
void LogOut(const win::Socket& connection, telnet::Client& client, const RemoteClientDefinition& definition,
            const Note& note) {
  client.Send(std::string(kLogOutLine) + "\r");
  if (!Flush(connection, client)) return;
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(definition.receiveTimeoutSeconds) * kMillisecondsPerSecond;
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    const std::optional<Received> received = ReceiveSome(connection, client, static_cast<int>(deadline - now));
    if (!received) return note("The client starter has logged out of " + definition.host + ".");
    if (received->timedOut || !Flush(connection, client)) return;
  }
}

}  // namespace

std::string CommandWithDisplay(const std::string& command, const std::string& address, int displayNumber) {
  return base::Format("DISPLAY=%s:%d; export DISPLAY; %s", address.c_str(), displayNumber, command.c_str());
}

std::string DetachedCommand(const std::string& command) {
  return "(trap '' HUP; " + command + ") </dev/null >/dev/null 2>&1 &";
}

bool RunTelnetSession(const RemoteClientDefinition& definition, const std::string& password, int displayNumber,
                      const Note& note) {
  const win::Winsock winsock;
  const HostAndPort target = Split(definition.host);
  const win::Socket connection = tcp_stream::Connect(target.host, target.port);
  if (!connection) {
    note("Cannot connect to " + definition.host + ".");
    return false;
  }
  std::vector<ScriptLine> script = definition.script;
  for (ScriptLine& line : script)
    if (line.type == LineType::Password) line.response = password;
  if (const ScriptLine* command = FindCommandLine(definition.script)) {
    ScriptLine& line = script[static_cast<size_t>(command - definition.script.data())];
    const std::string started = definition.neverCloseConnection ? line.response : DetachedCommand(line.response);
    line.response = CommandWithDisplay(started, LocalAddress(connection), displayNumber);
  }
  telnet::Client client;
  ScriptPlayer player{std::move(script)};
  const auto answer = [&](const std::vector<std::string>& responses) {
    for (const std::string& response : responses) client.Send(response + "\r");
    return Flush(connection, client);
  };
  if (!answer(player.Receive(""))) return false;
  while (!player.Done()) {
    const int wait =
        (player.Waiting()->optional ? definition.responseTimeoutSeconds : definition.receiveTimeoutSeconds) *
        kMillisecondsPerSecond;
    const std::optional<Received> received = ReceiveSome(connection, client, wait);
    if (!Flush(connection, client)) return false;
    if (!received) {
      note("The host " + definition.host + " closed the connection during the login.");
      return false;
    }
    if (received->timedOut && !player.Waiting()->optional) {
      note("The host " + definition.host + " did not send \"" + player.Waiting()->prompt + "\".");
      return false;
    }
    if (!answer(received->timedOut ? player.TimedOut() : player.Receive(received->text))) return false;
  }
  note("The command has been sent to " + definition.host + ".");
  if (definition.neverCloseConnection) {
    while (ReceiveSome(connection, client, definition.receiveTimeoutSeconds * kMillisecondsPerSecond))
      Flush(connection, client);
    return true;
  }
  LogOut(connection, client, definition, note);
  return true;
}

}  // namespace ztstart
