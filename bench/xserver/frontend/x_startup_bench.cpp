// x.startup: from the start of the server's process to its first answered connection, against a bare program that
// shows one window.
// x.startup.memory: the bare program's megabytes plus the allowance, against the server's.
#include <algorithm>

#include "bench/ratio.h"
#include "xserver/testing/x_server.h"

namespace {

constexpr int kRuns = 5;
constexpr double kAllowedMegabytes = 40;
constexpr double kMegabyte = 1 << 20;

struct Cost {
  double seconds = 1e9;
  double megabytes = 0;
};

Cost Server() {
  Cost cost;
  for (int run = 0; run < kRuns; ++run) {
    testing::XServer server{{.start = false}};
    cost.seconds = std::min(cost.seconds, bench::Seconds([&] {
                              server.Start();
                              server.WaitUntilReady();
                            }));
    cost.megabytes =
        std::max(cost.megabytes, static_cast<double>(server.Process().CurrentUsage().memoryBytes) / kMegabyte);
  }
  return cost;
}

Cost BareWindow() {
  Cost cost;
  for (int run = 0; run < kRuns; ++run) {
    const testing::Desktop desktop;
    testing::Program program;
    cost.seconds = std::min(cost.seconds, bench::Seconds([&] {
                              program = desktop.Start("bare_window.exe");
                              testing::Desktop::WaitForWindow({"BareWindow"});
                            }));
    cost.megabytes = std::max(cost.megabytes, static_cast<double>(program.CurrentUsage().memoryBytes) / kMegabyte);
    program.Kill();
  }
  return cost;
}

}  // namespace

int main() {
  const Cost ours = Server();
  const Cost bare = BareWindow();
  bench::PrintRatio("x.startup", 1 / ours.seconds, 1 / bare.seconds);
  bench::PrintRatio("x.startup.memory", bare.megabytes + kAllowedMegabytes, ours.megabytes);
}
