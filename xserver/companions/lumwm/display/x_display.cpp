/*
 * Connects to port 6000 plus the display number and runs the X set-up over that socket.
 */
#include "xserver/companions/lumwm/display/x_display.h"

#include "xserver/companions/tcp_stream/tcp_stream.h"

namespace lumwm {
namespace {

constexpr int kFirstDisplayPort = 6000;

}  // namespace

std::unique_ptr<XDisplay> OpenDisplay(const std::string& host, int number) {
  win::Socket socket = tcp_stream::Connect(host, std::to_string(kFirstDisplayPort + number));
  if (!socket) return nullptr;
  auto display = std::make_unique<XDisplay>(XDisplay{std::move(socket), XConnection{nullptr, nullptr}});
  // The two functions keep a reference to this member, so the XDisplay must stay at its heap
  // address; the unique_ptr may move, the struct may not.
  const win::Socket& connection = display->socket;
  display->x =
      XConnection{[&connection](base::ByteSpan bytes) { return tcp_stream::SendAll(connection, bytes); },
                  [&connection](std::span<uint8_t> buffer) { return tcp_stream::ReceiveAll(connection, buffer); }};
  if (!display->x.Setup()) return nullptr;
  return display;
}

}  // namespace lumwm
