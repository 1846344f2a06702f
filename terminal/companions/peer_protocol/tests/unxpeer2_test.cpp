// The engine and the host program, with each other.

#include <gtest/gtest.h>

#include <numeric>

#include "terminal/companions/peer_protocol/tests/memory_environment.h"
#include "testing/pty_process.h"
#include "testing/temp_folder.h"

namespace terminal::peer {
namespace {

// Runs a whole transfer against the host program on a pseudo-terminal and leaves the final
// Progress in status_. The files in host_ stay from one Transfer to the next within a test, so a
// test can upload a file and fetch it back.
class Unxpeer2 : public testing::Test {
 protected:
  // Gives the local file afterwards.
  std::string Transfer(Settings settings, Operation operation, const std::string& contents = {}) {
    MemoryEnvironment local;
    local.file = contents;
    local.capacity = capacity_;
    settings.operation = operation;
    settings.hostFile = "file";
    settings.fileSize = contents.size();
    // head takes the first byte that the engine sends, so the host program starts only after it.
    const testing::PtyProcess host{host_.Path(), "head -c 1 >/dev/null; " UNXPEER2 " " + option_ + "; sleep 0.1"};
    Engine engine{settings, local};
    std::string received;
    for (Engine::StepCode code{}; code != Engine::StepCode::Finished;) {
      std::string_view input = received;
      // The tick stays 0, so time does not advance for the engine; a silent host is caught by the
      // Read below instead.
      code = engine.Step(input, 0);
      received = input;
      // The flip happens once, as the exchange then puts the position out of reach. The position
      // counts from the start of what a single step has sent.
      if (local.sent.size() > damagedByte_) local.sent[std::exchange(damagedByte_, std::string::npos)] ^= 1;
      host.Write(std::exchange(local.sent, {}));
      if (code == Engine::StepCode::HostFileExists && keepHostFile_) engine.Cancel();
      // After HostFileExists it is the engine's turn, so the loop steps again without waiting for
      // the host.
      if (code != Engine::StepCode::Continue) continue;
      const std::string more = host.Read(testing::kPatience).value_or("");
      if (more.empty()) throw std::runtime_error{"the host is silent"};
      received += more;
    }
    host.WaitForEnd();
    status_ = engine.Status();
    return local.file;
  }

  testing::TempFolder host_;
  std::string option_;
  size_t damagedByte_ = std::string::npos;  // of the first packet that is long enough
  size_t capacity_ = std::string::npos;
  bool keepHostFile_ = false;
  Progress status_;
};

TEST_F(Unxpeer2, RoundTripsInEveryLineMode) {
  std::string allBytes(256, '\0');
  std::iota(allBytes.begin(), allBytes.end(), '\0');
  const std::pair<std::string, Settings> modes[] = {{"", {}},
                                                    {"", {.frameSize = 116, .subBlockLength = 40}},
                                                    {"-x", {.triggerCharacter = kXon}},
                                                    {"-8", {.vmsHost = true}}};
  for (const auto& [option, settings] : modes) {
    option_ = option;
    // The 230 equal bytes overflow the count byte where runs are compressed: 230 + 32 = 262
    // travels as 6. The empty file covers an upload without a data packet.
    for (const std::string& contents : {allBytes + std::string(230, 'x') + testing::RandomBytes(2000), std::string{}}) {
      Transfer(settings, Operation::Upload, contents);
      EXPECT_EQ(status_.shown, Result::Complete) << option;
      EXPECT_EQ(host_.Read("file"), contents);
      EXPECT_EQ(Transfer(settings, Operation::Download), contents);
      EXPECT_EQ(status_.shown, Result::Complete) << option;
      EXPECT_EQ(status_.errors, 0);
    }
  }
}

TEST_F(Unxpeer2, TextGetsTheLineEndsOfEachSide) {
  // The four spaces travel as one byte, 0x84. The 0xE9 arrives whole only if the host offers
  // eight-bit text; otherwise it would turn into 'i'.
  Transfer({.ascii = true}, Operation::Upload, "caf\xE9    x\r\ny\r\n");
  EXPECT_EQ(host_.Read("file"), "caf\xE9    x\ny\n");
  EXPECT_EQ(Transfer({.ascii = true}, Operation::Download), "caf\xE9    x\r\ny\r\n");
}

TEST_F(Unxpeer2, ADamagedPacketIsSentAgain) {
  damagedByte_ = 300;
  Transfer({}, Operation::Upload, testing::RandomBytes(2000));
  EXPECT_EQ(status_.errors, 1);
  EXPECT_EQ(host_.Read("file"), testing::RandomBytes(2000));
}

TEST_F(Unxpeer2, FailuresLeaveTheHostsFileAlone) {
  Transfer({}, Operation::Download);
  EXPECT_EQ(status_.shown, Result::HostFailed);
  EXPECT_EQ(status_.hostMessage, "No such file or directory");

  host_.Write("file", testing::RandomBytes(3000));
  // The host's 3000 bytes do not fit, so Write fails partway through the download and the engine
  // has to stop the host.
  capacity_ = 1000;
  Transfer({}, Operation::Download);
  EXPECT_EQ(status_.shown, Result::WriteFailed);

  keepHostFile_ = true;
  Transfer({}, Operation::Upload, "new");
  EXPECT_EQ(status_.shown, Result::Cancelled);
  EXPECT_EQ(host_.Read("file"), testing::RandomBytes(3000));
}

}  // namespace
}  // namespace terminal::peer
