// Each protocol against the programs that hosts really run.

#include <gtest/gtest.h>

#include <algorithm>

#include "terminal/companions/xfrk6x/protocol/kermit.h"
#include "terminal/companions/xfrk6x/protocol/tests/memory_files.h"
#include "terminal/companions/xfrk6x/protocol/xmodem.h"
#include "terminal/companions/xfrk6x/protocol/zmodem.h"
#include "testing/pty_process.h"
#include "testing/temp_folder.h"

namespace terminal::xfer {
namespace {

using testing::RandomBytes;

constexpr Limits kLimits{.timeout = std::chrono::seconds{5}};

// Flips a bit in the n-th byte that passes.
struct Noise {
  size_t countdown = std::string::npos;

  void Apply(std::string& bytes) {
    // The subtraction wraps once the byte has passed: 10 less 16 gives a huge number, so just one
    // byte is hit. The default is so large that none is.
    if (countdown < bytes.size()) bytes[countdown] ^= 0x04;
    countdown -= bytes.size();
  }
};

// Lets a machine talk over a pseudo-terminal to a real program, in a temporary folder whose "from"
// holds the files to download and whose "to" collects the uploads.
class Peers : public testing::Test {
 protected:
  Peers() {
    for (const auto& [name, contents] : files_) host_.Write("from/" + name, contents);
    host_.MakeFolder("to");
  }

  Status Drive(Machine& machine, const testing::PtyProcess& peer) {
    for (machine.Start();;) {
      // What is waiting goes out before the result is looked at, since a last acknowledgement or
      // abort must still reach the peer.
      outgoingNoise_.Apply(machine.Outgoing());
      peer.Write(std::exchange(machine.Outgoing(), {}));
      if (machine.Result()) return *machine.Result();
      // A streaming sender only looks for input without waiting, and an empty read makes it send
      // more instead of counting a silence.
      std::optional<std::string> bytes = peer.Read(machine.Streaming() ? Machine::Duration{0} : machine.Patience());
      if (!bytes) {
        machine.LineLost();
      } else if (bytes->empty()) {
        machine.Streaming() ? machine.Stream() : machine.Expire();
      } else {
        incomingNoise_.Apply(*bytes);
        std::string_view input = *bytes;
        machine.Receive(input);
      }
    }
  }

  // As a login shell would, the shell prompts afterwards and keeps the terminal open.
  Status Run(Machine& machine, const std::string& folder, const std::string& command) {
    const testing::PtyProcess peer{host_.Path(folder), command + "; echo $; sleep 0.2"};
    const Status status = Drive(machine, peer);
    // After a success the peer may still be writing files that the test is about to read.
    if (status == Status::Ok) peer.WaitForEnd();
    return status;
  }

  Status Download(Machine&& machine, const std::string& command) { return Run(machine, "from", command); }
  Status Upload(Machine&& machine, const std::string& command) { return Run(machine, "to", command); }

  bool AllArrivedAtHost() const {
    return std::ranges::all_of(files_, [&](const auto& file) { return host_.Read("to/" + file.first) == file.second; });
  }

  // The empty file has no data packets, and the runs test escaping: '~' is Kermit's repeat prefix
  // and 0x18 the escape byte of ZMODEM.
  Files files_{
      {"a.bin", RandomBytes(30'000)}, {"empty", ""}, {"runs", std::string(1024, '~') + std::string(1024, '\x18')}};
  testing::TempFolder host_;
  MemorySource source_{files_};
  MemorySink sink_;
  Noise incomingNoise_;
  Noise outgoingNoise_;
};

TEST_F(Peers, ZmodemDownloadsInEveryStyleOfSender) {
  for (const std::string options : {"", "--16-bit-crc", "--escape", "--try-8k", "--windowsize 4096"}) {
    // A fresh sink for each style, so that files of the one before cannot hide a failure.
    MemorySink sink;
    EXPECT_EQ(Download(zmodem::Receiver{sink, kLimits}, "sz -q " + options + " *"), Status::Ok) << options;
    EXPECT_TRUE(sink.files == files_) << options;
  }
}

TEST_F(Peers, ZmodemRecoversFromNoiseInBothDirections) {
  host_.Write("from/big", files_["big"] = RandomBytes(300'000));  // more than the sender's window
  // source_ was filled before the big file was added, so this test needs a source of its own.
  MemorySource source{files_};
  incomingNoise_ = {10'000};
  zmodem::Receiver receiver{sink_, kLimits};
  EXPECT_EQ(Run(receiver, "from", "sz -q *"), Status::Ok);
  // Shows that the noise did hit; otherwise the test could pass without any recovery.
  EXPECT_GT(receiver.Errors(), 0);
  EXPECT_TRUE(sink_.files == files_);

  outgoingNoise_ = {10'000};
  zmodem::Sender sender{source, kLimits, {.escapeControls = true}};
  EXPECT_EQ(Run(sender, "to", "rz -q"), Status::Ok);
  EXPECT_GT(sender.Errors(), 0);
  EXPECT_TRUE(AllArrivedAtHost());
}

TEST_F(Peers, ZmodemSkipsAndResumes) {
  sink_.answers = {{"a.bin", {.offset = 29'000}}, {"runs", {.skip = true}}};
  EXPECT_EQ(Download(zmodem::Receiver{sink_, kLimits}, "sz -q *"), Status::Ok);
  // The sink keeps only what was sent after the offset, the last 1000 of 30,000 bytes, and a
  // skipped file is never committed.
  EXPECT_EQ(sink_.files, (Files{{"a.bin", files_.at("a.bin").substr(29'000)}, {"empty", ""}}));

  // The host now has a file of this name, so rz declines ours and must leave its contents alone.
  host_.Write("to/runs", "mine");
  EXPECT_EQ(Upload(zmodem::Sender{source_, kLimits}, "rz -q"), Status::Ok);
  EXPECT_EQ(source_.declined, 1);
  EXPECT_EQ(host_.Read("to/runs"), "mine");
}

TEST_F(Peers, ZmodemNeverRunsAHostsCommand) {
  // The session itself ends well, but sz reports in its exit status that the command was refused.
  EXPECT_EQ(Download(zmodem::Receiver{sink_, kLimits}, "sz -q -c 'touch x'; echo $? >status"), Status::Ok);
  EXPECT_EQ(host_.Read("from/status"), "1\n");
}

TEST_F(Peers, AFullDiskFailsEveryReceiver) {
  // Far less than the 30,000 bytes of a.bin, so Write fails before any receiver can commit.
  sink_.capacity = 2000;
  EXPECT_EQ(Download(zmodem::Receiver{sink_, kLimits}, "sz -q a.bin"), Status::WriteFailed);
  EXPECT_EQ(Download(xmodem::Receiver{sink_, kLimits, xmodem::Extension::Crc}, "sx -q a.bin"), Status::WriteFailed);
  EXPECT_EQ(Download(kermit::Receiver{sink_, kLimits, {}}, "gkermit -q -s a.bin"), Status::WriteFailed);
  EXPECT_TRUE(sink_.files.empty());
}

TEST_F(Peers, XmodemMovesAFileWithPadding) {
  const std::string contents = RandomBytes(40'000);  // more than 256 blocks, so that their numbers wrap
  // 40,000 bytes fill 312 blocks of 128 and half of another, so 64 bytes of padding follow. With
  // 1K blocks, the 64 bytes left after 39 of them go in a short block, which gives the same
  // padding.
  const std::string padded = contents + std::string(64, '\x1A');
  host_.Write("from/x", contents);
  for (const auto extension : {xmodem::Extension::None, xmodem::Extension::Crc, xmodem::Extension::OneK}) {
    const bool oneK = extension == xmodem::Extension::OneK;
    incomingNoise_ = {5000};
    EXPECT_EQ(Download(xmodem::Receiver{sink_, kLimits, extension}, oneK ? "sx -qk x" : "sx -q x"), Status::Ok);
    // XMODEM sends no name, so the file arrives under an empty one.
    EXPECT_TRUE(sink_.files[""] == padded);
    incomingNoise_ = {};
    MemorySource source{{{"x", contents}}};
    const std::string command = extension == xmodem::Extension::None ? "rx -q x" : "rx -qc x";
    // Removes the upload of the round before, which would otherwise match even if nothing came.
    EXPECT_EQ(Upload(xmodem::Sender{source, kLimits, extension, false}, "rm -f x; " + command), Status::Ok);
    EXPECT_TRUE(host_.Read("to/x") == padded);
  }
}

TEST_F(Peers, YmodemMovesABatchExactly) {
  EXPECT_EQ(Download(xmodem::Receiver{sink_, kLimits, xmodem::Extension::Crc}, "sb -qk *"), Status::Ok);
  // The YMODEM header carries the size, so no padding is left.
  EXPECT_TRUE(sink_.files == files_);
  EXPECT_EQ(Upload(xmodem::Sender{source_, kLimits, xmodem::Extension::OneK, true}, "rb -q"), Status::Ok);
  EXPECT_TRUE(AllArrivedAtHost());
}

TEST_F(Peers, KermitMovesABatchUnderEveryAgreement) {
  // From the defaults to long packets with a CRC on a seven-bit line, where bytes above 0x7F need
  // the eighth-bit prefix.
  const kermit::Options cases[] = {
      {}, {.checkType = 2, .packetSize = 500}, {.checkType = 3, .packetSize = 2048, .sevenBitLine = true}};
  for (const kermit::Options& options : cases) {
    const std::string command = options.sevenBitLine ? "gkermit -qiP -p s " : "gkermit -qiP ";
    MemorySink sink;
    incomingNoise_ = {10'000};
    EXPECT_EQ(Download(kermit::Receiver{sink, kLimits, options}, command + "-s *"), Status::Ok);
    EXPECT_TRUE(sink.files == files_);
    MemorySource source{files_};
    incomingNoise_ = {};
    outgoingNoise_ = {10'000};
    EXPECT_EQ(Upload(kermit::Sender{source, kLimits, options}, "rm -f *; " + command + "-r"), Status::Ok);
    EXPECT_TRUE(AllArrivedAtHost());
    outgoingNoise_ = {};
  }
}

TEST_F(Peers, KermitWorksWithAServerThroughSlidingWindows) {
  constexpr kermit::Options kOptions{.checkType = 3, .packetSize = 1024, .windowSize = 4};
  // One server process answers all four machines in turn, so each must leave it ready for the
  // next.
  const testing::PtyProcess server{
      host_.Path("from"), "kermit -Y -q -i -P -C 'set streaming off,set prefixing all,server,exit'; sleep 0.2"};
  kermit::Receiver missing{sink_, kLimits, kOptions, "nothing"};
  EXPECT_EQ(Drive(missing, server), Status::HostError);
  EXPECT_FALSE(missing.HostMessage().empty());

  incomingNoise_ = {10'000};
  kermit::Receiver receiver{sink_, kLimits, kOptions, "a.bin"};
  EXPECT_EQ(Drive(receiver, server), Status::Ok);
  EXPECT_TRUE(sink_.files["a.bin"] == files_.at("a.bin"));

  outgoingNoise_ = {10'000};
  // The server runs in the folder that holds a.bin, so the upload needs another name to prove
  // anything.
  MemorySource source{{{"b.bin", files_.at("a.bin")}}};
  kermit::Sender sender{source, kLimits, kOptions};
  EXPECT_EQ(Drive(sender, server), Status::Ok);
  // Ends the server without logging out; the process then exits and WaitForEnd can return.
  kermit::ServerShutdown finish{kLimits, kOptions, false};
  EXPECT_EQ(Drive(finish, server), Status::Ok);
  server.WaitForEnd();
  EXPECT_TRUE(host_.Read("from/b.bin") == files_.at("a.bin"));
}

}  // namespace
}  // namespace terminal::xfer
