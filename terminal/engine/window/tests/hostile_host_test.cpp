#include "terminal/testing/hostile_host.h"

#include <chrono>
#include <cstdio>

#include "base/text.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/settings/format/sections.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;

class HostileHostTest : public TerminalTest {
 protected:
  // A session whose printing goes to a file; the driver of a printer has a test of its own.
  std::string PrintingToFile() const {
    constexpr char kName[] = "print.ksw";
    LoadSettingTable();
    SettingsRecord record = GetDefaultRecord(DefaultSet::BuiltIn);
    PutSettingValue(SettingId::PrintToDisk, 1, record, StoreFlag::Internal);
    PutSettingValue(SettingId::PrintFileExistsAction, 1, record, StoreFlag::Internal);
    PutSettingText(SettingId::PrintFile, UserFolder().WindowsPath("out.prn"), record, StoreFlag::Internal);
    DocumentWriter out(DocumentType::Session);
    WriteContents(out, record);
    UserFolder().Write(kName, base::AsText(out.Finish().value()));
    return '"' + UserFolder().WindowsPath(kName) + '"';
  }
};

// Random bytes hold every control, sequence and Telnet command in some order, those that print among them. The rate is
// measured and reported, not held to a figure: the test holds the terminal to taking all of the bytes while its window
// keeps answering.
TEST_F(HostileHostTest, RandomHostBytesAreAllTakenWhileTheWindowAnswers) {
  constexpr size_t kBytes = 8 << 20;
  constexpr uint32_t kSeed = 27;
  auto [terminal, host] = StartWithHost(PrintingToFile());
  const FloodResult flood = FloodWhileProbing(terminal.Main(), host, RandomBytes(kBytes, kSeed), 240s);
  std::printf("random host bytes: %.0f kB/s; the window answered %d times, at most in %lld ms\n",
              flood.BytesPerSecond(kBytes) / 1000, flood.answers, static_cast<long long>(flood.longestAnswer.count()));
  EXPECT_TRUE(flood.allTaken);
  EXPECT_LT(flood.longestAnswer, 1s);
}

}  // namespace
}  // namespace terminal
