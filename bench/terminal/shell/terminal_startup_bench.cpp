// term.startup: starts a second, up to a shown window with a settings document, against a bare program with a window.
// term.startup.memory: the bare program's megabytes plus the allowance, against the terminal's.
#include <windows.h>

#include <algorithm>

#include "bench/ratio.h"
#include "terminal/testing/terminal_test.h"

namespace {

constexpr int kRuns = 9;
constexpr double kAllowedMegabytes = 30;
constexpr double kMegabyte = 1 << 20;

struct Cost {
  // High enough that the first run replaces it, since Measure keeps the smallest time.
  double seconds = 1e9;
  double megabytes = 0;

  void Measure(const testing::Desktop& desktop, const char* name, const std::string& arguments,
               const char* windowClass) {
    testing::Program program;
    // The wait also ends when the program exits, so one that dies before showing a window does not
    // keep the loop spinning.
    seconds = std::min(seconds, bench::Seconds([&] {
                         program = desktop.Start(name, arguments);
                         while (!IsWindowVisible(FindWindowA(windowClass, nullptr)) && !program.ExitCode()) Sleep(1);
                       }));
    const testing::Window window = testing::Desktop::WaitForWindow({windowClass});
    window.Send(WM_NULL);
    // Unlike the time, this is not the best of the runs: each run overwrites it, and the last one
    // counts.
    megabytes = static_cast<double>(program.CurrentUsage().memoryBytes) / kMegabyte;
    program.Kill();
    // The next run finds its window by class, so an old one still standing would end that timing
    // at once.
    window.WaitUntilGone();
  }
};

}  // namespace

int main() {
  const testing::Desktop desktop;
  const terminal::TerminalProgram first(desktop, "/NOCONNECT");
  first.SaveAs("saved.ksw");
  testing::WaitFor([&] { return first.Main().Text().starts_with("saved"); });
  first.Process().Kill();
  first.Main().WaitUntilGone();

  Cost ours;
  Cost bare;
  for (int run = 0; run < kRuns; ++run) {
    ours.Measure(desktop, "KESTA.exe", "/NOCONNECT " + desktop.Folder().WindowsPath("saved.ksw"), "ksWindow");
    bare.Measure(desktop, "bare_window.exe", "", "BareWindow");
  }
  bench::PrintRatio("term.startup", 1 / ours.seconds, 1 / bare.seconds);
  // The allowance goes to the bare side: with the bare program at 5 MB, the two are equal when the
  // terminal uses 35.
  bench::PrintRatio("term.startup.memory", bare.megabytes + kAllowedMegabytes, ours.megabytes);
}
