// SET as the program runs it, with printing replaced by a fixture that can lack a printer.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"

namespace terminal::ycl {
namespace {

// Closes each message box of this process, counting them.
class MessageBoxCloser {
 public:
  MessageBoxCloser()
      : thread_([this] {
          while (!done_) {
            if (const HWND box = FindBox()) {
              ++closed_;
              SendMessageA(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(10);
          }
        }) {}
  ~MessageBoxCloser() {
    done_ = true;
    thread_.join();
  }
  int Closed() const { return closed_; }

 private:
  static HWND FindBox() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          char name[16] = {};
          GetClassNameA(window, name, sizeof name);
          if (process != GetCurrentProcessId() || std::string{name} != "#32770" || !IsWindowVisible(window))
            return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  std::atomic<bool> done_ = false;
  std::atomic<int> closed_ = 0;
  std::thread thread_;
};

bool hasPrinter = true;
std::vector<bool> closes;

class SettingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSettingTable();
    ResetSettings(CurrentSettings(), DefaultSet::BuiltIn, StoreFlag::Internal);
    SetSettingInternal(SettingId::EnableYcl, true);
    InstallControlFlow();
    InstallSettingCommands();
    Platform().ShowError = [](Error, const std::string&) {};
    PeripheryHooks& periphery = Periphery();
    hasPrinter = true;
    closes.clear();
    periphery.ValidatePrinterSelection = [] { return hasPrinter; };
    periphery.ClosePrinterOutput = [](bool force) { closes.push_back(force); };
  }
  void TearDown() override {
    Platform() = {};
    Periphery() = {};
    App() = {};
  }

  static int Run(std::string_view text) {
    RunCommandLine(text);
    return Ycl().resultCode;
  }
};

// PRINTER-INTERFACE ends the open output before it changes; without a printer PRINTER is refused, with a message and
// without an error, and nothing is closed or stored.
TEST_F(SettingCommands, PrinterInterfaceClosesTheOutputAndNeedsAPrinter) {
  SetSettingInternal(SettingId::PrintToDisk, 1);
  EXPECT_EQ(Run("SET PRINTER-INTERFACE PRINTER"), kSuccess);
  EXPECT_EQ(GetSetting(SettingId::PrintToDisk), 0);
  EXPECT_EQ(Run("SET PRINTER-INTERFACE DISK"), kSuccess);
  EXPECT_EQ(GetSetting(SettingId::PrintToDisk), 1);
  EXPECT_EQ(closes, (std::vector<bool>{true, true}));

  hasPrinter = false;
  closes.clear();
  {
    const MessageBoxCloser closer;
    EXPECT_EQ(Run("SET PRINTER-INTERFACE PRINTER"), kSuccess);
    EXPECT_EQ(closer.Closed(), 1);
  }
  EXPECT_EQ(GetSetting(SettingId::PrintToDisk), 1);
  EXPECT_TRUE(closes.empty());
  EXPECT_EQ(Run("SET PRINTER-INTERFACE DISK"), kSuccess);
  EXPECT_EQ(closes, std::vector<bool>{true});
}

}  // namespace
}  // namespace terminal::ycl
