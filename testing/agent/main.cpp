// desktop_agent PORT: works the desktop for the native test that listens on PORT.
#include <windows.h>

#include "base/text.h"
#include "testing/agent/stream.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, char* commandLine, int) {
  using namespace testing;
  auto connection = TcpConnection::Connect(base::ParseNumber(commandLine).value_or(0));
  while (const auto request = agent::ReceivePacket(connection, std::chrono::hours{24}))
    agent::SendPacket(connection, agent::Execute(*request));
  return 0;
}
