// term.zmodem: an automatic download from sz over Telnet, against receiving as many bytes from the same server and
// writing them to a file. term.zmodem.memory: the program's memory before the download, against that after it.

#include "base/win/socket.h"
// Windows Sockets must come before the other Windows headers.
#include "base/win/files.h"
#include "bench/ratio.h"
#include "protocols/telnet/telnet.h"
#include "terminal/testing/terminal_test.h"

namespace {

constexpr size_t kFileSize = 32 << 20;
constexpr size_t kBlockSize = 64 << 10;

double BareSeconds(const testing::TelnetServer& server, const testing::TempFolder& folder) {
  testing::TcpConnection line = testing::TcpConnection::Connect(server.Port());
  telnet::Client client;
  for (std::string text; !text.ends_with("$ ");) {
    text = line.ReceiveSome();
    text.resize(client.Decode(text));
    line.Send(std::exchange(client.Outgoing(), {}));
  }
  win::FileReplacement file{folder.WindowsPath("bare")};
  std::string block(kBlockSize, '\0');
  return bench::Seconds([&] {
    line.Send("stty raw; cat large\r\n");
    for (size_t total = 0; total < kFileSize;) {
      const int count = recv(static_cast<SOCKET>(line.Descriptor()), block.data(), kBlockSize, 0);
      if (count <= 0) throw std::runtime_error{"the server has closed the connection"};
      file.Write(base::AsBytes({block.data(), static_cast<size_t>(count)}));
      total += count;
    }
  });
}

}  // namespace

int main() {
  const testing::Desktop desktop;
  const testing::TelnetServer server;
  const std::string contents = testing::RandomBytes(kFileSize);
  server.Home().Write("large", contents);
  server.Home().Write("small", contents.substr(0, kFileSize / 32));

  const testing::TempFolder& folder = desktop.Folder();
  const terminal::TerminalProgram terminal{desktop, "telnet://127.0.0.1:" + std::to_string(server.Port())};
  terminal.WaitForText("$");
  // The second download waits for a file, so that typing is no part of its time.
  terminal.Type("sz small; touch ready; until [ -e go ]; do sleep 0.01; done; sz large\n");
  testing::WaitFor([&] { return server.Home().Has("ready"); });
  const int64_t memoryBefore = terminal.Process().CurrentUsage().memoryBytes;
  const double seconds = bench::Seconds([&] {
    server.Home().Write("go", "");
    if (!testing::Eventually([&] { return folder.Has("large"); }, 10 * testing::kPatience)) std::abort();
  });
  if (folder.Read("large") != contents) std::abort();
  const int64_t memoryAfter = terminal.Process().CurrentUsage().memoryBytes;

  bench::PrintRatio("term.zmodem", kFileSize / seconds, kFileSize / BareSeconds(server, folder));
  bench::PrintRatio("term.zmodem.memory", static_cast<double>(memoryBefore), static_cast<double>(memoryAfter));
}
