// term.wait: a script of the command language that transmits a line to an echoing host and waits for the echo, a
// thousand times, against the same exchanges made directly over a Telnet connection to the same host.

#include "base/win/socket.h"
// Windows Sockets must come before the other Windows headers.
#include <cstdlib>
#include <string>

#include "bench/ratio.h"
#include "protocols/telnet/telnet.h"
#include "terminal/testing/terminal_test.h"

namespace {

constexpr int kExchanges = 1000;

// The host waits until the benchmark says go, so that the program's start and the log-in are no part of the time;
// then cat echoes each line, and the terminal's own echo stays off.
constexpr char kEchoCommand[] = "stty -echo; touch waiting; until [ -e go ]; do sleep 0.01; done; echo ready; cat";

std::string Script(int port) {
  return "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(port) +
         "\r\n"
         "WAIT 0:0:10 FOR \"$ \"\r\n"
         "TRANSFER \"" +
         kEchoCommand +
         "\"\r\n"
         "WAIT 0:1:0 FOR \"ready\"\r\n"
         "LET V1 = 0\r\n"
         ":again\r\n"
         "LET V1 = V1 + 1\r\n"
         "TRANSMIT \"<\" & V1 & \">^M\"\r\n"
         "WAIT 0:0:10 FOR \"<\" & V1 & \">\"\r\n"
         "IF NOT FOUND\r\n"
         "  SHUTDOWN\r\n"
         "ENDIF\r\n"
         "IF V1 < " +
         std::to_string(kExchanges) +
         "\r\n"
         "  GOTO again\r\n"
         "ENDIF\r\n"
         "OPEN done.txt AS 1 OUTPUT\r\n"
         "WRITE 1 V1\r\n"
         "CLOSE 1\r\n"
         "SHUTDOWN\r\n";
}

double BareSeconds(const testing::TelnetServer& server) {
  testing::TcpConnection line = testing::TcpConnection::Connect(server.Port());
  telnet::Client client;
  const auto receiveUntil = [&](const std::string& wanted) {
    for (std::string text; text.find(wanted) == std::string::npos;) {
      std::string part = line.ReceiveSome();
      part.resize(client.Decode(part));
      text += part;
      line.Send(std::exchange(client.Outgoing(), {}));
    }
  };
  receiveUntil("$ ");
  line.Send("stty -echo; echo ready; cat\r\n");
  receiveUntil("ready");
  return bench::Seconds([&] {
    for (int i = 1; i <= kExchanges; ++i) {
      const std::string text = "<" + std::to_string(i) + ">";
      line.Send(text + "\r");
      receiveUntil(text);
    }
  });
}

}  // namespace

int main() {
  const testing::Desktop desktop;
  const testing::TelnetServer server;
  const testing::TempFolder& folder = desktop.Folder();
  folder.Write("wait.ycl", Script(server.Port()));
  const testing::Program program =
      desktop.Start("KESTA.exe", "/N /U \"" + folder.WindowsPath() + "\\.\" /YCLS wait.ycl");
  testing::WaitFor([&] { return server.Home().Has("waiting"); });
  const double seconds = bench::Seconds([&] {
    server.Home().Write("go", "");
    if (!testing::Eventually([&] { return folder.Has("done.txt"); }, 10 * testing::kPatience)) std::abort();
  });
  if (folder.Read("done.txt") != std::to_string(kExchanges)) std::abort();
  program.WaitForExit();
  bench::PrintRatio("term.wait", kExchanges / seconds, kExchanges / BareSeconds(server));
}
