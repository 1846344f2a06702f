// The Ymodem sender against a receiver played by the test, byte by byte.

#include "terminal/companions/xfrk6x/protocol/xmodem.h"

#include <gtest/gtest.h>

#include "terminal/companions/xfrk6x/protocol/tests/memory_files.h"

namespace terminal::xfer {
namespace {

constexpr Limits kLimits{.timeout = std::chrono::seconds{5}};
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kEndOfFile = 0x04;

class YmodemSender : public testing::Test {
 protected:
  YmodemSender() { sender_.Start(); }

  void Answer(std::string_view bytes) { sender_.Receive(bytes); }
  std::string Sent() { return std::exchange(sender_.Outgoing(), {}); }
  // The block number of what was sent, or -1 for anything else.
  int SentBlock() {
    const std::string sent = Sent();
    return sent.size() > 3 && (sent[0] == 0x01 || sent[0] == 0x02) ? static_cast<std::uint8_t>(sent[1]) : -1;
  }

  MemorySource source_{{{"a", std::string(1500, 'x')}}};
  xmodem::Sender sender_{source_, kLimits, xmodem::Extension::OneK, true};
};

TEST_F(YmodemSender, AnswersAnInvitationOnlyOnceTheLineIsQuiet) {
  Answer("C");
  EXPECT_EQ(Sent(), "");  // the receiver may still be flushing its input
  EXPECT_LT(sender_.Patience(), std::chrono::seconds{1});
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 0);

  Answer({&kAck, 1});
  Answer("C");
  EXPECT_EQ(Sent(), "");
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 1);
}

TEST_F(YmodemSender, RepeatsADataBlockOnlyWhenAsked) {
  Answer("C");
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 0);
  Answer(std::string{kAck, 'C'});
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 1);

  sender_.Expire();  // both sides time out: the receiver's request is on its way
  EXPECT_EQ(Sent(), "");
  Answer({&kNak, 1});
  EXPECT_EQ(SentBlock(), 1);
  Answer({&kAck, 1});
  EXPECT_EQ(SentBlock(), 2);
  EXPECT_FALSE(sender_.Result());
}

TEST_F(YmodemSender, SendsTheEndOfTheBatchAgainWhenItGoesUnanswered) {
  Answer("C");
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 0);
  Answer(std::string{kAck, 'C'});
  sender_.Expire();
  EXPECT_EQ(SentBlock(), 1);
  Answer({&kAck, 1});
  EXPECT_EQ(SentBlock(), 2);
  Answer({&kAck, 1});
  EXPECT_EQ(Sent(), std::string{kEndOfFile});
  Answer(std::string{kAck, 'C'});
  sender_.Expire();
  const std::string end = Sent();
  EXPECT_EQ(end.substr(0, 3), std::string("\x01\x00\xFF", 3));

  sender_.Expire();  // swallowed by the receiver's flush
  EXPECT_EQ(Sent(), end);
  EXPECT_FALSE(sender_.Result());
  Answer({&kAck, 1});
  EXPECT_EQ(sender_.Result(), Status::Ok);
}

}  // namespace
}  // namespace terminal::xfer
