// The engine's transfers against a bare Winsock client, both with vsftpd.
#include <winsock2.h>

#include <psapi.h>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/socket.h"
#include "bench/ratio.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "protocols/ftp/reply.h"

namespace {

constexpr int kMegabytes = 256;
constexpr int kSmallFiles = 500;
constexpr int kRounds = 4;
constexpr size_t kMostGrowth = 16 << 20;
// The engine's own block, so that both make the same number of calls.
constexpr size_t kBlockSize = 512 * 1024;

// Blocking sockets, and no checks.
class BareClient {
 public:
  explicit BareClient(int port) : control_(Connect(port)) {
    Reply();
    for (const char* line : {"USER tester", "PASS pw", "TYPE I"}) Ask(line);
  }

  std::string Ask(const std::string& line) {
    const std::string wire = line + "\r\n";
    send(control_.Get(), wire.data(), static_cast<int>(wire.size()), 0);
    return Reply();
  }

  void Download(const std::string& name, const std::string& path) {
    win::Socket data = Begin("RETR " + name);
    const win::Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)};
    for (int count; (count = recv(data.Get(), block_.data(), static_cast<int>(block_.size()), 0)) > 0;)
      win::WriteAll(file, base::AsBytes({block_.data(), static_cast<size_t>(count)}));
    data.Reset();
    Reply();
  }

  void Upload(const std::string& path, const std::string& name) {
    win::Socket data = Begin("STOR " + name);
    const win::Handle file = win::OpenForReading(path);
    for (DWORD count; ReadFile(file, block_.data(), static_cast<DWORD>(block_.size()), &count, nullptr) && count > 0;)
      send(data.Get(), block_.data(), static_cast<int>(count), 0);
    data.Reset();
    Reply();
  }

 private:
  static win::Socket Connect(int port) {
    win::Socket socket{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<u_short>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    return socket;
  }

  win::Socket Begin(const std::string& command) {
    win::Socket data = Connect(ftp::ParsePassivePort(Ask("PASV")).value());
    Ask(command);
    return data;
  }

  std::string Reply() {
    while (unread_.find('\n') == unread_.npos) {
      char bytes[512];
      const int count = recv(control_.Get(), bytes, sizeof bytes, 0);
      if (count <= 0) throw std::runtime_error{"the server has gone"};
      unread_.append(bytes, count);
    }
    const std::string line = unread_.substr(0, unread_.find('\n') + 1);
    unread_.erase(0, line.size());
    return line;
  }

  win::Socket control_;
  std::string unread_;
  std::vector<char> block_ = std::vector<char>(kBlockSize);
};

size_t PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

// Takes turns, each going first in every other round so that the disk's catching up with the one before meets both
// alike, and keeps the best of each, since the disk's speed wanders.
void Compare(const char* name, double items, const std::string& target, const auto& ours, const auto& baseline) {
  const auto rate = [&](const auto& work) {
    testing::RunCommand("rm -f " + target);
    return items / bench::Seconds(work);
  };
  double ourRate = 0;
  double baselineRate = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) ourRate = std::max(ourRate, rate(ours));
    baselineRate = std::max(baselineRate, rate(baseline));
    if (round % 2 == 1) ourRate = std::max(ourRate, rate(ours));
  }
  bench::PrintRatio(name, ourRate, baselineRate);
}

}  // namespace

int main() {
  const win::Winsock winsock;
  const com::Apartment apartment;
  const testing::FtpServer server;
  const testing::TempFolder local;
  testing::RunCommand(base::Format(
      "cd %s && head -c %dM /dev/urandom >big && mkdir small && for i in $(seq %d); do echo $i >small/$i; done",
      server.Home().Path().c_str(), kMegabytes, kSmallFiles));
  ftp::CFtpSite site = ftp::LoopbackSite(server.Port());
  site.passive = TRUE;
  ftp::EngineDriver engine;
  engine.Connect(site);
  BareClient bare{server.Port()};
  const std::string big = local.WindowsPath("big");

  const size_t memoryBefore = PeakMemory();
  Compare(
      "ftp.download", kMegabytes, local.Path("big"), [&] { engine.Run("get big " + big); },
      [&] { bare.Download("big", big); });
  Compare(
      "ftp.upload", kMegabytes, server.Home().Path("up"), [&] { engine.Run("put " + big + " up"); },
      [&] { bare.Upload(big, "up"); });
  const bool grew = PeakMemory() > memoryBefore + kMostGrowth;

  bare.Ask("CWD small");
  const auto bareSmallFiles = [&] {
    for (int i = 1; i <= kSmallFiles; ++i)
      bare.Download(std::to_string(i), local.WindowsPath("small\\" + std::to_string(i)));
  };
  Compare(
      "ftp.smallfiles", kSmallFiles, local.Path("small/*"), [&] { engine.Run("getdir small " + local.WindowsPath()); },
      bareSmallFiles);

  const std::string errors = engine.Errors() + (grew ? "Memory grew with the file.\n" : "");
  std::fputs(errors.c_str(), stderr);
  return errors.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}
