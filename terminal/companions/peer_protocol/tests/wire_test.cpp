// The bytes on the wire, and the engine against a host that the test plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "terminal/companions/peer_protocol/tests/memory_environment.h"

namespace terminal::peer {
namespace {

using namespace std::string_literals;

TEST(PeerWire, EscapesSevenBitPackets) {
  const std::string wire = FormatPacket(Packet::Of(PacketType::Data, "\x1B\xC1\xBF\xE3#"), kSevenBitStart);
  // In seven-bit form a control byte goes out as '#' and the character 0x40 above it, and 0xC1 as
  // '&' and the byte without its high bit. So 0x01 becomes "#A", 0x1B becomes "#[" and 0xC1
  // becomes "&A", while a '#' in the data is doubled.
  EXPECT_TRUE(wire.starts_with("\x01#A#@#G#@#@#@#E#[&#A&#?&#####@")) << wire;
  // The eight-bit form holds zero bytes, so the expected text needs the s suffix: a plain literal
  // would end at the first of them.
  EXPECT_EQ(FormatPacket(Packet::Of(PacketType::End), kEightBitStart), "\x02\x01\0\x02\0\0\0\x09\x6D\xCB"s);
  EXPECT_EQ(FormatPacket({PacketClass::RetransmitRequest}, kEightBitStart), "\x02\x03\0\x02\0\0\x80\xB2"s);
}

TEST(PeerWire, PacksPayloads) {
  // Two or more spaces become one byte, 0x80 plus the length and at most 0xFD, so 300 spaces are
  // 125 + 125 + 50. 0xFF stands for CR LF, and 0xFE announces a byte sent without its high bit.
  constexpr PayloadFormat kText{.ascii = true, .eightBitText = true};
  // A run is '~', the length plus 0x20 in one byte, and the repeated byte. 230 + 32 wraps to 0x06,
  // and 256 gives 0x20, so 257 leaves one x over. A lone '~' has to go out as a run of 1.
  constexpr PayloadFormat kBinary{.compression = true};
  const struct {
    PayloadFormat format;
    std::string plain;
    std::string packed;
  } cases[] = {
      {kText, std::string(300, ' '), "\xFD\xFD\xB2"},
      {kText, "a b\r\n\r\r  \xE9\r", "a b\xFF\r\r\x82\xFEi\r"},
      {kBinary, "AAAA~BBB", "~$A~!~BBB"},
      {kBinary, std::string(230, 'x'), "~\x06x"},
      {kBinary, std::string(257, 'x'), "~ xx"},
  };
  for (const auto& [format, plain, packed] : cases) {
    PayloadEncoder encoder{format};
    PayloadDecoder decoder{format};
    std::string encoded;
    std::string decoded;
    // Single bytes make runs and escape pairs straddle the calls, so both sides must keep state
    // between them. Flush releases the run still pending.
    for (const char byte : plain) encoder.Encode({&byte, 1}, encoded);
    encoder.Flush(encoded);
    for (const char byte : packed) decoder.Decode({&byte, 1}, decoded);
    EXPECT_EQ(encoded, packed);
    EXPECT_EQ(decoded, plain);
  }
}

class ScriptedHost : public testing::Test {
 protected:
  void Start(Operation operation) {
    // A new engine replaces the earlier one, while local_ and tick_ carry on from the previous
    // session.
    engine_.emplace(Settings{.operation = operation, .startCommand = "go", .frameSize = kDefaultFrame, .retries = 3},
                    local_);
    EXPECT_EQ(Say(""), "go\r");
  }

  // Both give the terminal's answer.
  std::string Say(std::string_view bytes) {
    code_ = engine_->Step(bytes, tick_);
    return std::exchange(local_.sent, {});
  }
  std::string Say(Packet packet, uint16_t sequence) { return Say(Wire(std::move(packet), sequence)); }

  static std::string Wire(Packet packet, uint16_t sequence) {
    packet.sequence = sequence;
    return FormatPacket(packet, kSevenBitStart) + '\r';
  }

  // The host's version is packet 1 and its header reply packet 2, so the next packet a test sends
  // must carry 3.
  void ReachData(Operation operation) {
    Start(operation);
    EXPECT_TRUE(Say(Packet::Of(PacketType::Version, "1.20 2.00"), 1).starts_with("S\r\x01#A#@4#@#A#@#C"));
    Say("S\r");
    Say(Packet::Of(PacketType::HeaderReply, std::string(88, '\0')), 2);
  }

  void ExpectEnd(const std::string& answer, Result result) {
    // The End packet carries number 0 however far the session got, and the engine finishes once
    // the host has acknowledged it.
    EXPECT_TRUE(answer.ends_with(Wire(Packet::Of(PacketType::End), 0))) << answer;
    Say("S\r");
    EXPECT_EQ(code_, Engine::StepCode::Finished);
    EXPECT_EQ(engine_->Status().shown, result);
  }

  // Declared before engine_, which writes to it, so that it is destroyed after the engine.
  MemoryEnvironment local_;
  std::optional<Engine> engine_;
  Engine::StepCode code_{};
  int64_t tick_ = 0;
};

TEST_F(ScriptedHost, AnotherVersionIsIncompatible) {
  Start(Operation::Download);
  ExpectEnd(Say(Packet::Of(PacketType::Version, "1.30 2.00"), 1), Result::Incompatible);
}

TEST_F(ScriptedHost, DamageIsRefusedAndARepeatIsWrittenOnce) {
  ReachData(Operation::Download);
  std::string damaged = Wire(Packet::OfData("hello"), 3);
  // The check was computed over "hello", so it no longer matches the data.
  damaged[damaged.find('h')] = 'j';
  EXPECT_EQ(Say(damaged), "F\r");
  EXPECT_EQ(Say(Packet::OfData("hello"), 3), "S\r");
  EXPECT_EQ(Say(Packet::OfData("hello"), 3), "S\r");
  EXPECT_EQ(local_.file, "hello");
  // The good packet has cleared the errors in a row, so three more refusals stay within the 3
  // retries and the fourth ends the transfer.
  EXPECT_EQ(Say(damaged + damaged + damaged), "F\rF\rF\r");
  ExpectEnd(Say(damaged), Result::TooManyErrors);
}

TEST_F(ScriptedHost, LengthsAndNumbersThatLieAreProtocolErrors) {
  ReachData(Operation::Download);
  // The prefix 0x0258 announces 600 bytes where two follow.
  ExpectEnd(Say(Packet::Of(PacketType::Data, "\x02\x58xx"), 3), Result::ProtocolError);
  ReachData(Operation::Download);
  ExpectEnd(Say(Packet::OfData("x"), 4), Result::ProtocolError);
  ReachData(Operation::Upload);
  ExpectEnd(Say({PacketClass::Init, 0, 2000}, 3), Result::ProtocolError);
}

TEST_F(ScriptedHost, ACancelledDownloadAsksTheHostToStop) {
  ReachData(Operation::Download);
  engine_->Cancel();
  const std::string answer = Say(Packet::OfData("x"), 3);
  EXPECT_TRUE(answer.starts_with("T\r"));
  ExpectEnd(answer, Result::Cancelled);
}

TEST_F(ScriptedHost, SilenceBringsTheWakeUpBurstAndANewNumbering) {
  local_.file = "data";
  ReachData(Operation::Upload);
  std::string burst;
  // The burst is paced: a step may send at most one character besides carriage returns, so its 135
  // bytes are gathered over many steps.
  for (; tick_ < 2 * 15 * 18 + 200; ++tick_) {
    const std::string bytes = Say("");
    EXPECT_LE(std::ranges::count_if(bytes, [](char c) { return c != '\r'; }), 1);
    burst += bytes;
  }
  EXPECT_TRUE(burst.starts_with("#B#C#@#@#@#CN#P\0\0\0\0\0\r"s));
  EXPECT_EQ(burst.size(), 128u + 7);
  // Numbering has restarted, so the refused data goes out again as packet 0.
  EXPECT_EQ(Say("F\r"), Wire(Packet::OfData("data"), 0));
  EXPECT_EQ(engine_->Status().timeouts, 1);
  EXPECT_EQ(engine_->Status().retransmissions, 1);
  EXPECT_EQ(engine_->Status().errors, 2);
}

TEST_F(ScriptedHost, RefusalsAndRetransmissionsAreCountedApart) {
  ReachData(Operation::Download);
  std::string damaged = Wire(Packet::OfData("hello"), 3);
  damaged[damaged.find('h')] = 'j';
  EXPECT_EQ(Say(damaged + damaged), "F\rF\r");
  EXPECT_EQ(Say(Packet::OfData("hello"), 3), "S\r");
  EXPECT_EQ(std::tuple(engine_->Status().refusals, engine_->Status().retransmissions, engine_->Status().errors),
            std::tuple(2, 0, 2));
  local_.file = "data";
  ReachData(Operation::Upload);
  // Both refusals must bring the same bytes, so the order in which the two calls are evaluated
  // does not matter.
  EXPECT_EQ(Say("F\r"), Say("F\r"));
  const Progress& status = engine_->Status();
  EXPECT_EQ(std::tuple(status.refusals, status.retransmissions, status.timeouts, status.errorsInARow),
            std::tuple(0, 2, 0, 2));
}

TEST_F(ScriptedHost, WithoutItsCrcTableATransferEndsAtOnceShortOfMemory) {
  engine_.emplace(Settings{.operation = Operation::Download, .startCommand = "go", .crcTable = std::nullopt}, local_);
  EXPECT_EQ(Say(""), "");
  EXPECT_EQ(code_, Engine::StepCode::Finished);
  EXPECT_EQ(engine_->Status().shown, Result::OutOfMemory);
}

TEST(PeerWire, AnotherCrcTableChangesOnlyTheCheck) {
  CrcTable zeros{};
  const Packet end = Packet::Of(PacketType::End);
  EXPECT_EQ(FormatPacket(end, kEightBitStart, zeros), "\x02\x01\0\x02\0\0\0\x09\0\0"s);
  PacketAssembler assembler{false, 0, zeros};
  // The assembler takes what follows the start byte, and accepts the zero check because it was
  // given the same table.
  for (const char byte : FormatPacket(end, kEightBitStart, zeros).substr(1)) assembler.Take(byte);
  EXPECT_TRUE(assembler.Result());
}

TEST_F(ScriptedHost, AHostThatNeverStartsIsGivenUp) {
  Start(Operation::Download);
  // The bound of 1000 ticks keeps the test from hanging if the engine does not finish.
  for (; code_ != Engine::StepCode::Finished && tick_ < 1000; ++tick_) Say("");
  EXPECT_EQ(engine_->Status().shown, Result::CannotStartHost);
}

}  // namespace
}  // namespace terminal::peer
