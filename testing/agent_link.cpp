// A native test reaches the Windows side through the agent, which it starts on first use.
#ifndef _WIN32

#include <stdexcept>

#include "testing/agent/stream.h"
#include "testing/host_process.h"

namespace testing::agent {

Packet Execute(const Packet& request) {
  static const TcpListener listener;
  static const HostProcess agent{"exec wine " + ShellQuote(TestBinaryPath("desktop_agent.exe")) + ' ' +
                                 std::to_string(listener.Port())};
  static TcpConnection connection = listener.Accept();

  SendPacket(connection, request);
  auto answer = ReceivePacket(connection, 2 * kPatience);
  if (!answer) throw std::runtime_error{"the desktop agent does not answer: " + agent.Output()};
  return std::move(*answer);
}

}  // namespace testing::agent

#endif
