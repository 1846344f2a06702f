// DEC-XTRAP through a wire client of its own: environments, configurations and data packets.
#include <utility>

#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

enum Minor : uint8_t {
  kReset,
  kAvailable,
  kConfig,
  kStart,
  kStop,
  kCurrent,
  kStatistics,
  kSimulate,
  kVersion,
  kLastInput
};
enum Flag : int { kTimestamp = 0, kCmd = 1, kRequest = 3, kEvent = 4, kMaxPacket = 5, kStats = 7, kWinXY = 8 };

// A trapping client: it configures, and gathers the packets that come as pieces of 24 bytes.
class Trapper {
 public:
  Trapper(ExtensionClient client, base::ByteOrder order) : client_(std::move(client)), order_(order) {}

  struct Configuration {
    std::vector<int> valid, data, requests, events;
    uint16_t maxPacket = 0;
  };

  XPacket Configure(const Configuration& configuration) {
    const auto bits = [](const std::vector<int>& numbers, size_t bytes) {
      std::string set(bytes, '\0');
      for (const int n : numbers) set[n / 8] = static_cast<char>(set[n / 8] | 1 << n % 8);
      return set;
    };
    return client_.CheckMinor(kConfig, client_.Body()
                                           .Text(bits(configuration.valid, 4))
                                           .Text(bits(configuration.data, 4))
                                           .Text(bits(configuration.requests, 32))
                                           .Text(bits(configuration.events, 4))
                                           .U16(configuration.maxPacket)
                                           .U8(0)
                                           .U8(0));
  }

  // The next packet, and the details of its pieces.
  std::pair<XPacket, std::vector<int>> ReadPacket() {
    std::string bytes;
    std::vector<int> details;
    size_t pieces = 1;
    while (details.size() < pieces) {
      const XPacket piece = client_.Read();
      EXPECT_EQ(std::tuple(piece.U8(0), piece.U32(4)), std::tuple(client_.Event(0), details.size()));
      details.push_back(piece.U8(1));
      bytes += piece.bytes.substr(8, 24);
      if (details.size() == 1) pieces = (std::max<size_t>(XPacket{bytes, order_}.U32(0), 48) + 23) / 24;
    }
    return {XPacket{bytes, order_}, details};
  }

  // Whether the next thing that the client hears is the reply to a round trip.
  bool NothingSent() {
    client_.Send(XCB_GET_INPUT_FOCUS);
    return client_.Read().IsReply();
  }

  ExtensionClient& Client() { return client_; }

 private:
  ExtensionClient client_;
  base::ByteOrder order_;
};

class XTrap : public ExtensionTest {
 protected:
  Trapper trapper_{Connect("DEC-XTRAP"), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, XTrap, kBothByteOrders);

TEST_P(XTrap, AnEnvironmentStartsWithProtocol31) {
  ExtensionClient& client = trapper_.Client();
  EXPECT_EQ(client.AskMinor(kCurrent, client.Body().U32(0)).U32(4), 63);
  const XPacket available = client.AskMinor(kAvailable, client.Body().U16(32).U16(0));
  EXPECT_EQ(std::tuple(available.U8(1), available.U32(4), available.U16(12), available.U16(18), available.U8(20),
                       available.U8(21)),
            std::tuple(1, 4, 3, 0xFFFF, 0xBF, 0x41));
  EXPECT_EQ(available.U16(42), 32);
  EXPECT_EQ(client.AskMinor(kCurrent, client.Body().U32(0)).U32(4), 8);
  const XPacket version = client.AskMinor(kVersion, client.Body().U16(33).U16(0));
  EXPECT_EQ(std::tuple(version.U16(8), version.U16(10), version.U16(12), version.U16(14)), std::tuple(3, 3, 0, 31));
}

TEST_P(XTrap, ChecksItsConfigurationsAndSimulatedEvents) {
  ExtensionClient& client = trapper_.Client();
  EXPECT_EQ(trapper_.Configure({.valid = {kMaxPacket}, .data = {kMaxPacket}, .maxPacket = 40}).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(trapper_.Configure({.valid = {kEvent}, .data = {kEvent}, .events = {0, 2}}).ErrorCode(),
            XCB_IMPLEMENTATION);
  client.AskMinor(kAvailable, client.Body().U16(32).U16(0));
  EXPECT_EQ(client.AskMinor(kCurrent, client.Body().U32(0)).U8(52), 0);  // nothing was trapped
  EXPECT_EQ(client.AskMinor(kStatistics, client.Body().U32(0)).ErrorCode(), client.Error(4));

  const auto simulate = [&](uint8_t type, uint8_t detail, uint8_t screen, int16_t x = 0, int16_t y = 0) {
    return client.CheckMinor(kSimulate, client.Body().U32(0).U8(type).U8(detail).U8(screen).U8(0).I16(x).I16(y));
  };
  EXPECT_EQ(simulate(XCB_MOTION_NOTIFY, 0, 0, 50, 60).ErrorCode(), 0);
  const XPacket moved = client.AskMinor(kAvailable, client.Body().U16(32).U16(0));
  EXPECT_EQ(std::tuple(moved.U16(44), moved.U16(46)), std::tuple(50, 60));
  // A detail that no key or button has is passed on as it is.
  for (const auto [type, detail] : {std::pair(XCB_KEY_PRESS, 7), std::pair(XCB_KEY_RELEASE, 7),
                                    std::pair(XCB_BUTTON_PRESS, 200), std::pair(XCB_BUTTON_RELEASE, 200)})
    EXPECT_EQ(simulate(static_cast<uint8_t>(type), static_cast<uint8_t>(detail), 0).ErrorCode(), 0) << type;
  EXPECT_EQ(simulate(XCB_EXPOSE, 0, 0).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(simulate(XCB_MOTION_NOTIFY, 0, 1).ErrorCode(), client.Error(7));
  EXPECT_EQ(client.CheckMinor(10, client.Body().U32(0)).ErrorCode(), XCB_REQUEST);
  EXPECT_EQ(client.CheckMinor(kStart, client.Body()).ErrorCode(), XCB_LENGTH);
}

TEST_P(XTrap, ATrappedRequestArrivesAsAPacketInTheTrappersByteOrder) {
  ExtensionClient& client = trapper_.Client();
  trapper_.Configure(
      {.valid = {kRequest, kStats}, .data = {kRequest, kStats}, .requests = {XCB_NO_OPERATION, XCB_MAP_WINDOW}});
  client.CheckMinor(kStart, client.Body().U32(0));
  client.CheckMinor(kStart, client.Body().U32(0));  // once is as good as twice

  ExtensionClient other{*server_, base::ByteOrder::Little, "DEC-XTRAP"};
  other.Send(XCB_NO_OPERATION);
  const auto [noOperation, details] = trapper_.ReadPacket();
  EXPECT_EQ(details, (std::vector<int>{0, 2}));
  EXPECT_EQ(std::tuple(noOperation.U32(0), noOperation.U8(8), noOperation.U8(16), noOperation.U16(18)),
            std::tuple(20, 2, XCB_NO_OPERATION, 1));
  EXPECT_EQ(noOperation.U16(14) & 0x7F, other.IdBase() >> 22);

  // Its fields are turned into the trapper's byte order, and it carries the window's place when asked.
  trapper_.Configure({.valid = {kWinXY}, .data = {kWinXY}});
  const uint32_t window = other.CreateWindow(other.Root(), 20, 20, 0);
  other.Send(XCB_MAP_WINDOW, 0, other.Body().U32(window));
  const auto [mapped, pieces] = trapper_.ReadPacket();
  EXPECT_EQ(std::tuple(mapped.U32(0), mapped.U16(18), mapped.U32(20), mapped.U16(10), mapped.U16(12)),
            std::tuple(24, 2, window, 0, 0));

  other.Send(XCB_NO_OPERATION);
  trapper_.ReadPacket();
  const XPacket statistics = client.AskMinor(kStatistics, client.Body().U32(0));
  EXPECT_EQ(statistics.U32(4), 257);  // protocol 31
  EXPECT_EQ(statistics.U32(8 + 4 * XCB_NO_OPERATION), 2);
  trapper_.Configure({.valid = {kStats}});
  EXPECT_EQ(client.AskMinor(kStatistics, client.Body().U32(0)).U32(8 + 4 * XCB_NO_OPERATION), 0);

  client.CheckMinor(kReset, client.Body().U32(0));
  other.Send(XCB_NO_OPERATION);
  EXPECT_TRUE(other.RoundTrip());
  EXPECT_TRUE(trapper_.NothingSent());
}

TEST_P(XTrap, TrappedInputIsMailedAndStillReachesTheServer) {
  ExtensionClient& client = trapper_.Client();
  trapper_.Configure(
      {.valid = {kEvent, kTimestamp}, .data = {kEvent, kTimestamp}, .events = {XCB_KEY_PRESS, XCB_KEY_RELEASE}});
  client.CheckMinor(kStart, client.Body().U32(0));
  ExtensionClient typist{*server_, base::ByteOrder::Little, "XTEST"};
  const uint32_t window = typist.CreateWindow(typist.Root(), 30, 30, 0, XCB_EVENT_MASK_KEY_PRESS);
  typist.Send(XCB_MAP_WINDOW, 0, typist.Body().U32(window));
  typist.Send(XCB_SET_INPUT_FOCUS, 0, typist.Body().U32(window).U32(0));
  typist.SendMinor(2, typist.Body().U8(XCB_KEY_PRESS).U8(38).U16(0).U32(0).Zeros(24));
  const auto [pressed, details] = trapper_.ReadPacket();
  EXPECT_EQ(std::tuple(pressed.U32(0), pressed.U8(8), pressed.U16(10), pressed.U8(16), pressed.U8(17)),
            std::tuple(48, 1, 0xFFFF, XCB_KEY_PRESS, 38));
  EXPECT_NE(pressed.U32(4), 0);
  const XPacket delivered = typist.Read();
  EXPECT_EQ(std::tuple(delivered.U8(0), delivered.U8(1)), std::tuple(XCB_KEY_PRESS, 38));
  typist.SendMinor(2, typist.Body().U8(XCB_KEY_RELEASE).U8(38).U16(0).U32(0).Zeros(24));
  const XPacket released = trapper_.ReadPacket().first;
  EXPECT_EQ(released.U8(16), XCB_KEY_RELEASE);
  EXPECT_EQ(client.AskMinor(kLastInput, client.Body().U32(0)).U32(8), released.U32(20));

  // Releases no longer trapped, presses still are.
  trapper_.Configure({.valid = {kEvent}, .events = {XCB_KEY_RELEASE}});
  typist.SendMinor(2, typist.Body().U8(XCB_KEY_PRESS).U8(38).U16(0).U32(0).Zeros(24));
  EXPECT_EQ(trapper_.ReadPacket().first.U8(16), XCB_KEY_PRESS);
  typist.SendMinor(2, typist.Body().U8(XCB_KEY_RELEASE).U8(38).U16(0).U32(0).Zeros(24));
  EXPECT_TRUE(typist.RoundTrip());
  EXPECT_TRUE(trapper_.NothingSent());
}

// Non-modifier mode: a press and release of the command key close the gate; keys typed then are
// mailed but reach nobody else.
TEST_P(XTrap, TheCommandKeyHoldsInputBack) {
  constexpr uint8_t kCommandKey = 9;
  ExtensionClient& client = trapper_.Client();
  client.CheckMinor(kConfig, client.Body()
                                 .U8(1 << kCmd | 1 << kEvent)
                                 .Zeros(3)
                                 .U8(1 << kCmd | 1 << kEvent)
                                 .Zeros(3)
                                 .Zeros(32)
                                 .U8(1 << XCB_KEY_PRESS | 1 << XCB_KEY_RELEASE)
                                 .Zeros(3)
                                 .U16(0)
                                 .U8(kCommandKey)
                                 .U8(0));
  client.CheckMinor(kStart, client.Body().U32(0));
  ExtensionClient typist{*server_, base::ByteOrder::Little, "XTEST"};
  const uint32_t window = typist.CreateWindow(typist.Root(), 30, 30, 0, XCB_EVENT_MASK_KEY_PRESS);
  typist.Send(XCB_MAP_WINDOW, 0, typist.Body().U32(window));
  typist.Send(XCB_SET_INPUT_FOCUS, 0, typist.Body().U32(window).U32(0));
  const auto key = [&](uint8_t type, uint8_t code) {
    typist.SendMinor(2, typist.Body().U8(type).U8(code).U16(0).U32(0).Zeros(24));
    EXPECT_EQ(trapper_.ReadPacket().first.U8(17), code);  // every key is mailed
  };
  const auto nothingReached = [&] {
    typist.Send(XCB_GET_INPUT_FOCUS);
    return typist.Read().IsReply();
  };
  const auto reached = [&](uint8_t code) {
    const XPacket event = typist.Read();
    return event.U8(0) == XCB_KEY_PRESS && event.U8(1) == code;
  };
  // Pressed again at once, the command key opens the gate and is passed on.
  key(XCB_KEY_PRESS, kCommandKey);
  key(XCB_KEY_RELEASE, kCommandKey);
  EXPECT_TRUE(nothingReached());
  key(XCB_KEY_PRESS, kCommandKey);
  EXPECT_TRUE(reached(kCommandKey));
  key(XCB_KEY_RELEASE, kCommandKey);

  // Keys typed while the gate is closed are held back, and so is the command key that ends them.
  key(XCB_KEY_PRESS, kCommandKey);
  key(XCB_KEY_RELEASE, kCommandKey);
  key(XCB_KEY_PRESS, 38);
  key(XCB_KEY_RELEASE, 38);
  key(XCB_KEY_PRESS, kCommandKey);
  key(XCB_KEY_RELEASE, kCommandKey);
  EXPECT_TRUE(nothingReached());
  key(XCB_KEY_PRESS, 38);
  EXPECT_TRUE(reached(38));
  key(XCB_KEY_RELEASE, 38);
}

}  // namespace
}  // namespace testing
