// The Zmodem sender against our own receiver, with the line between them in the test's hands.

#include "terminal/companions/xfrk6x/protocol/zmodem.h"

#include <gtest/gtest.h>

#include "terminal/companions/xfrk6x/protocol/tests/memory_files.h"
#include "testing/temp_folder.h"

namespace terminal::xfer {
namespace {

constexpr Limits kLimits{.timeout = std::chrono::seconds{5}};
constexpr std::string_view kPositionHeader =
    "**\x18"
    "B09";

// Runs both sides to their ends. The sender's byte at `flipAt` is corrupted once; each of the receiver's answers
// that sends the sender back reaches it `repeats` times, as from a receiver that keeps asking while the data that
// the sender had already sent goes by.
std::pair<Status, Status> Transfer(zmodem::Sender& sender, zmodem::Receiver& receiver, size_t flipAt, int repeats) {
  size_t sent = 0;
  sender.Start();
  receiver.Start();
  for (int round = 0; round < 100'000 && !(sender.Result() && receiver.Result()); ++round) {
    if (sender.Streaming()) sender.Stream();
    std::string toReceiver = std::exchange(sender.Outgoing(), {});
    if (flipAt >= sent && flipAt < sent + toReceiver.size()) toReceiver[flipAt - sent] ^= 0x04;
    sent += toReceiver.size();
    std::string_view input = toReceiver;
    if (!receiver.Result() && !input.empty()) receiver.Receive(input);

    std::string toSender = std::exchange(receiver.Outgoing(), {});
    if (toSender.find(kPositionHeader) != std::string::npos) {
      const std::string once = toSender;
      for (int copy = 1; copy < repeats; ++copy) toSender += once;
    }
    input = toSender;
    if (!sender.Result() && !input.empty()) sender.Receive(input);
    if (toReceiver.empty() && toSender.empty() && !sender.Streaming()) {
      if (!sender.Result()) sender.Expire();
      if (!receiver.Result()) receiver.Expire();
    }
  }
  return {sender.Result().value_or(Status::InternalError), receiver.Result().value_or(Status::InternalError)};
}

TEST(ZmodemSender, ARepeatedRequestToGoBackIsOneErrorNotMany) {
  const Files files{{"big", testing::RandomBytes(300'000)}, {"small", "a few bytes"}};
  for (const int repeats : {1, 3, 40}) {
    MemorySource source{files};
    MemorySink sink;
    zmodem::Sender sender{source, kLimits};
    zmodem::Receiver receiver{sink, kLimits};
    EXPECT_EQ(Transfer(sender, receiver, 50'000, repeats), std::make_pair(Status::Ok, Status::Ok)) << repeats;
    EXPECT_EQ(sink.files, files) << repeats;
    EXPECT_GE(sender.Errors(), 1) << repeats;
    EXPECT_LE(sender.Errors(), 2) << repeats;
  }
}

}  // namespace
}  // namespace terminal::xfer
