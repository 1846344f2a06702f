#include "xserver/companions/ztstart/remote_exec.h"

#include <winsock2.h>

#include <ws2tcpip.h>

#include <optional>

#include "base/text.h"
#include "base/win/socket.h"
#include "xserver/companions/tcp_stream/tcp_stream.h"

namespace ztstart {
namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr size_t kReceiveBlock = 4096;
constexpr uint16_t kHighestReservedPort = 1023;
constexpr uint16_t kLowestReservedPort = 512;
constexpr char kTerminalAndSpeed[] = "vt100/9600";
constexpr size_t kLongestHostMessage = 512;

struct Target {
  std::string host;
  int port;
};

Target Split(const std::string& text, int defaultPort) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return {text, defaultPort};
  return {text.substr(0, colon), base::ParseNumber<int>(text.substr(colon + 1)).value_or(defaultPort)};
}

std::string LocalUser() {
  char name[256] = "";
  DWORD size = sizeof name;
  return GetUserNameA(name, &size) ? name : "user";
}

std::string ScriptUser(const RemoteClientDefinition& definition) {
  for (const ScriptLine& line : definition.script)
    if (line.type == LineType::UserName) return line.response;
  return LocalUser();
}

std::string LocalAddress(SOCKET connection) {
  sockaddr_in local{};
  int size = sizeof local;
  if (getsockname(connection, reinterpret_cast<sockaddr*>(&local), &size) != 0) return "";
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
  return text;
}

std::optional<sockaddr_in> Resolve(const Target& target) {
  addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (getaddrinfo(target.host.c_str(), std::to_string(target.port).c_str(), &hints, &found) != 0 || !found)
    return std::nullopt;
  sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  return address;
}

// RSH and RLOGIN hosts believe only a caller on a reserved port.
win::Socket ConnectFrom(const Target& target, bool reservedPort) {
  if (!reservedPort) return tcp_stream::Connect(target.host, std::to_string(target.port));
  const std::optional<sockaddr_in> address = Resolve(target);
  if (!address) return {};
  for (uint16_t port = kHighestReservedPort; port >= kLowestReservedPort; --port) {
    win::Socket connection{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
    sockaddr_in local{.sin_family = AF_INET, .sin_port = htons(port)};
    if (bind(connection.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) continue;
    if (connect(connection.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
      return connection;
    if (WSAGetLastError() != WSAEADDRINUSE) return {};
  }
  return {};
}

// Nothing when the host closed or went quiet for the time given.
std::optional<std::string> ReceiveSome(const win::Socket& connection, int timeoutMillis) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(connection.Get(), &readable);
  timeval wait{timeoutMillis / kMillisecondsPerSecond, (timeoutMillis % kMillisecondsPerSecond) * 1000};
  if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return std::nullopt;
  std::string block(kReceiveBlock, '\0');
  const int received = recv(connection.Get(), block.data(), static_cast<int>(block.size()), 0);
  if (received <= 0) return std::nullopt;
  block.resize(static_cast<size_t>(received));
  return block;
}

// The first byte is 0 for success; otherwise a line of text says why not.
bool Accepted(const win::Socket& connection, const RemoteClientDefinition& definition, const Note& note) {
  uint8_t status = 1;
  if (!tcp_stream::ReceiveAll(connection, {&status, 1})) {
    note("The host " + definition.host + " closed the connection without an answer.");
    return false;
  }
  if (status == 0) return true;
  std::string reason;
  while (reason.size() < kLongestHostMessage) {
    const auto more = ReceiveSome(connection, definition.responseTimeoutSeconds * kMillisecondsPerSecond);
    if (!more) break;
    reason += *more;
    if (reason.find('\n') != std::string::npos) break;
  }
  note("The host " + definition.host + " refused: " + std::string(base::Trim(reason)));
  return false;
}

void KeepOpen(const win::Socket& connection, const RemoteClientDefinition& definition) {
  while (definition.neverCloseConnection &&
         ReceiveSome(connection, definition.receiveTimeoutSeconds * kMillisecondsPerSecond))
    ;
}

// A login's shell reads the command before the log-out, and the connection ends when the shell has gone.
void LogOut(const win::Socket& connection, const RemoteClientDefinition& definition, const Note& note) {
  if (!tcp_stream::SendAll(connection, base::AsBytes(std::string(kLogOutLine) + "\r"))) return;
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(definition.receiveTimeoutSeconds) * kMillisecondsPerSecond;
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection.Get(), &readable);
    const auto left = static_cast<long>(deadline - now);
    timeval wait{left / kMillisecondsPerSecond, (left % kMillisecondsPerSecond) * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return;
    char block[kReceiveBlock];
    if (recv(connection.Get(), block, sizeof block, 0) <= 0)
      return note("The client starter has logged out of " + definition.host + ".");
  }
}

std::string Request(std::initializer_list<std::string> fields) {
  std::string request;
  for (const std::string& field : fields) request += field + '\0';
  return request;
}

bool PlayScript(const win::Socket& connection, std::vector<ScriptLine> script, const RemoteClientDefinition& definition,
                const Note& note) {
  ScriptPlayer player{std::move(script)};
  const auto answer = [&](const std::vector<std::string>& responses) {
    std::string out;
    for (const std::string& response : responses) out += response + "\r";
    return tcp_stream::SendAll(connection, base::AsBytes(out));
  };
  if (!answer(player.Receive(""))) return false;
  while (!player.Done()) {
    const bool optional = player.Waiting()->optional;
    const auto received =
        ReceiveSome(connection, (optional ? definition.responseTimeoutSeconds : definition.receiveTimeoutSeconds) *
                                    kMillisecondsPerSecond);
    if (!received && !optional) {
      note("The host " + definition.host + " did not send \"" + player.Waiting()->prompt + "\".");
      return false;
    }
    if (!answer(received ? player.Receive(*received) : player.TimedOut())) return false;
  }
  return true;
}

}  // namespace

bool RunRemoteExecution(const RemoteClientDefinition& definition, const std::string& password, int displayNumber,
                        const Note& note) {
  const win::Winsock winsock;
  const int defaultPort = definition.method == StartMethod::Rexec ? kRexecPort
                          : definition.method == StartMethod::Rsh ? kRshPort
                                                                  : kRloginPort;
  const Target target = Split(definition.host, defaultPort);
  const win::Socket connection = ConnectFrom(target, definition.method != StartMethod::Rexec);
  if (!connection) {
    note("Cannot connect to " + definition.host + ".");
    return false;
  }
  const ScriptLine* commandLine = FindCommandLine(definition.script);
  const std::string command =
      commandLine ? CommandWithDisplay(commandLine->response, LocalAddress(connection.Get()), displayNumber) : "";
  const std::string user = ScriptUser(definition);
  std::string request;
  switch (definition.method) {
    case StartMethod::Rexec:
      request = Request({"0", user, password, command});  // "0": no separate error stream
      break;
    case StartMethod::Rsh:
      request = Request({"0", LocalUser(), user, command});
      break;
    default:
      request = std::string(1, '\0') + Request({LocalUser(), user, kTerminalAndSpeed});
      break;
  }
  if (!tcp_stream::SendAll(connection, base::AsBytes(request)) || !Accepted(connection, definition, note)) return false;
  if (definition.method == StartMethod::Rlogin) {
    // The host asks for what its login wants; the user name went with the request.
    std::vector<ScriptLine> script;
    for (const ScriptLine& stored : definition.script) {
      if (stored.type == LineType::UserName) continue;
      ScriptLine line = stored;
      if (line.type == LineType::Password) line.response = password;
      if (&stored == commandLine)
        line.response =
            CommandWithDisplay(definition.neverCloseConnection ? stored.response : DetachedCommand(stored.response),
                               LocalAddress(connection.Get()), displayNumber);
      script.push_back(std::move(line));
    }
    if (!PlayScript(connection, std::move(script), definition, note)) return false;
  }
  note("The command has been sent to " + definition.host + ".");
  if (definition.method == StartMethod::Rlogin && !definition.neverCloseConnection)
    LogOut(connection, definition, note);
  else
    KeepOpen(connection, definition);
  return true;
}

}  // namespace ztstart
