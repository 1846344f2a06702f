// lumwm: the X server's local window manager. It manages the display that "-d :N" names until the server writes
// "(end)" to the root window's LUMWM_EXECUTE property.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <string>

#include "base/command_line.h"
#include "base/text.h"
#include "base/win/socket.h"
#include "xserver/companions/lumwm/frame_manager.h"

namespace {

constexpr int kFirstDisplayPort = 6000;
constexpr int kExitEnded = 0;
constexpr int kExitAnotherManager = 2;
constexpr int kExitNoDisplay = 3;

struct Target {
  std::string host = "127.0.0.1";
  int display = 0;
};

// ":N", "HOST:N" or "HOST:N.S"; "::N" names DECnet, which is reached here as the local host.
std::optional<Target> ParseDisplay(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Target target;
  const std::string_view host = base::TrimRight(text.substr(0, colon), ":");
  if (!host.empty()) target.host = std::string(host);
  std::string_view number = text.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  const auto display = base::ParseNumber(number);
  if (!display || *display < 0) return std::nullopt;
  target.display = *display;
  return target;
}

win::Socket Connect(const Target& target) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(kFirstDisplayPort + target.display);
  if (getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0) return {};
  win::Socket connection{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  const bool connected =
      connection && connect(connection.Get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  freeaddrinfo(found);
  if (!connected) return {};
  connection.SetOption(IPPROTO_TCP, TCP_NODELAY, 1);
  return connection;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const std::vector<std::string> arguments = base::SplitCommandLine(commandLine);
  std::optional<Target> target = Target{};
  for (size_t index = 0; index + 1 < arguments.size(); ++index)
    if (arguments[index] == "-d") target = ParseDisplay(arguments[index + 1]);
  if (!target) return kExitNoDisplay;
  const win::Winsock winsock;
  const win::Socket connection = Connect(*target);
  if (!connection) return kExitNoDisplay;
  lumwm::XConnection x{[&](base::ByteSpan bytes) {
                         while (!bytes.empty()) {
                           const int sent = send(connection.Get(), reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<int>(bytes.size()), 0);
                           if (sent <= 0) return false;
                           bytes = bytes.subspan(static_cast<size_t>(sent));
                         }
                         return true;
                       },
                       [&](std::span<uint8_t> buffer) {
                         while (!buffer.empty()) {
                           const int received = recv(connection.Get(), reinterpret_cast<char*>(buffer.data()),
                                                     static_cast<int>(buffer.size()), 0);
                           if (received <= 0) return false;
                           buffer = buffer.subspan(static_cast<size_t>(received));
                         }
                         return true;
                       }};
  switch (lumwm::FrameManager{x}.Run()) {
    case lumwm::RunResult::Ended:
      return kExitEnded;
    case lumwm::RunResult::AnotherManagerRuns:
      return kExitAnotherManager;
    default:
      return kExitNoDisplay;
  }
}
