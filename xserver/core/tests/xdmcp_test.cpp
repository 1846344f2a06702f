// The XDMCP state machine, against a scripted display manager.
#include "xserver/core/xdmcp/xdmcp.h"

#include <gtest/gtest.h>

#include "xserver/core/connection/listeners.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/xdmcp/packets.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace std::string_literals;
using namespace xserver;
using xserver::Message;  // not GoogleTest's
using enum XdmcpOpcode;

constexpr uint32_t kManager = 0x0A000001;
constexpr uint32_t kStranger = 0x0A000009;
// The s suffix keeps the zero bytes. A plain literal would end at the first one and give an empty
// string.
const std::string kSession = "\0\0\0\7"s;

// Builds XDMCP's counted string, a two-byte length with the high byte first and then the bytes, so
// "host" becomes 00 04 and four letters. The high length byte is fixed at zero, which limits the
// content to 255 bytes.
std::string Array(const std::string& bytes) { return "\0"s + static_cast<char>(bytes.size()) + bytes; }

// The header is version 1, the opcode and the body length, each two bytes. Array supplies that
// last length, so a Query with the one-byte body 00 becomes 00 01 00 02 00 01 00.
std::string Packet(XdmcpOpcode opcode, const std::string& body) {
  return "\0\1\0"s + static_cast<char>(opcode) + Array(body);
}

struct Xdmcp : Test {
  void Start(XdmcpState mode) {
    XdmcpOpen(mode, "manager");
    XdmcpSetConnected(true);
    XdmcpRestart();
  }

  // Runs the server before returning, so the next line of a test already sees the new state and
  // the replies.
  void Tell(XdmcpOpcode opcode, const std::string& body, uint32_t from = kManager) {
    server.network.datagramsToServer.push_back({SocketAddress::Internet(from, 177), Packet(opcode, body)});
    server.Run();
  }

  void TellWilling(uint32_t from = kManager) { Tell(Willing, Array("") + Array("host") + Array("ready"), from); }

  // An empty cookie also empties the authorization name, so the manager then grants a session
  // without any authorization.
  void TellAccept(const std::string& cookie, uint32_t from = kManager) {
    Tell(Accept, kSession + Array("") + Array("") + Array(cookie.empty() ? "" : "MIT-MAGIC-COOKIE-1") + Array(cookie),
         from);
  }

  void StartUpToManage(const std::string& cookie) {
    Start(XdmcpState::Query);
    TellWilling();
    TellAccept(cookie);
  }

  // Everything since the last call.
  std::string Sent() {
    // The exchange empties the queue, so a bare call to Sent discards earlier traffic and lets the
    // next comparison be exact.
    std::string bytes;
    for (const Datagram& datagram : std::exchange(server.network.datagramsFromServer, {})) bytes += datagram.bytes;
    return bytes;
  }

  // Display number 3 returns as the bytes 00 03 in the expected Request, Manage and KeepAlive
  // packets.
  SimulatedServer server{{.numbers = {{Setting::DisplayNumber, 3}, {Setting::KeepRunningAfterLastClient, 0}},
                          .hosts = {{"manager", kManager}}}};
};

TEST_F(Xdmcp, QueriesThriceAndGivesUp) {
  Start(XdmcpState::Query);
  // Static because the hook below captures nothing, and cleared because it outlives a single run
  // of the test.
  static std::vector<XdmcpState> statesWarnedIn;
  statesWarnedIn.clear();
  reportHooks.Report = [](ReportKind, WindowHandle, Message message, Inserts) {
    if (message == Message::XdmcpTimedOut) statesWarnedIn.push_back(XdmcpCurrentState());
    return Answer::Yes;
  };
  std::vector<int> sentAt;
  for (int second = 0; second < 30; ++second) {
    // The queue is read before the clock moves, so the index equals the seconds elapsed since
    // Start.
    if (Sent() == Packet(Query, "\0"s)) sentAt.push_back(second);
    // The comparison turns the bool into 0 or 1, so a second warning would fail the test just as a
    // missing or early one would.
    EXPECT_EQ(statesWarnedIn.size(), second >= 14) << second;
    server.AdvanceClock(1000);
  }
  // The waits double: 2 seconds, 4 seconds, then 8 more after the last query, which puts the
  // warning at second 14.
  EXPECT_EQ(sentAt, (std::vector{0, 2, 6}));
  EXPECT_EQ(statesWarnedIn, std::vector{XdmcpState::AwaitUserInput});
  EXPECT_TRUE(XdmcpIsOff());
}

TEST_F(Xdmcp, RunsASessionFromQueryToReset) {
  Start(XdmcpState::Query);
  Sent();
  TellWilling();
  // The body starts with display 3, one connection type (0, Internet) and one address,
  // 192.168.1.5. Empty authentication name and data follow, then two authorization names and an
  // empty manufacturer display ID.
  const std::string request =
      Packet(Request, "\0\3\1\0\0\1"s + Array("\xC0\xA8\1\5") + Array("") + Array("") + "\2" +
                          Array("MIT-MAGIC-COOKIE-1") + Array("XC-QUERY-SECURITY-1") + Array(""));
  EXPECT_EQ(Sent(), request);
  TellAccept("cookie");
  server.AdvanceClock(2000);
  const std::string manage = Packet(Manage, kSession + "\0\3"s + Array("ZYV_VantorelX"));
  // One Manage answers the Accept, and the second is the resend after two seconds of silence.
  EXPECT_EQ(Sent(), manage + manage);
  // Refuse does not end the attempt: the display goes back to an identical Request and needs a new
  // Accept.
  Tell(Refuse, kSession);
  EXPECT_EQ(Sent(), request);
  TellAccept("cookie");

  // This connection leaves the state alone; the session begins only with the manager's client
  // below. The bystander stays in scope to the end, so the reset that follows the greeter's
  // departure does not wait for it.
  const SimulatedClient bystander = server.Connect();
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::AwaitManageResponse);
  SimulatedClient greeter = server.Open(kManager);
  EXPECT_TRUE(greeter.SetUp({"MIT-MAGIC-COOKIE-1", "cookie"}).Accepted());
  Sent();
  server.AdvanceClock(180'000);
  EXPECT_EQ(Sent(), Packet(KeepAlive, "\0\3"s + kSession));
  // The leading 1 says that the session is still running. A 0 there would declare it dead, as a
  // later test does.
  Tell(Alive, "\1" + kSession);
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::RunSession);

  // Cleared first, so that a true value afterwards can only come from the disconnect.
  frontendState.resetConfirmed = false;
  greeter.Disconnect();
  EXPECT_TRUE(frontendState.resetConfirmed);
  server.Reset();
  EXPECT_EQ(Sent(), Packet(Query, "\0"s));
}

// The stranger's packets are well formed and, except for the address, fit the state they arrive
// in, so the sender is what must rule them out.
TEST_F(Xdmcp, BelievesNoStranger) {
  Start(XdmcpState::Query);
  Tell(Unwilling, "", kStranger);
  TellWilling();
  // This one does come from the manager, but it has already said Willing, so a late Unwilling must
  // not end the attempt.
  Tell(Unwilling, "");
  Tell(Decline, Array("no") + Array("") + Array(""), kStranger);
  TellAccept("planted", kStranger);
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::AwaitRequestResponse);
  TellAccept("");
  Tell(Failed, kSession + Array("no"), kStranger);
  // The cookie from the stranger's Accept must not have become valid, although the manager's own
  // Accept named no cookie at all.
  EXPECT_FALSE(server.Open(kStranger).SetUp({"MIT-MAGIC-COOKIE-1", "planted"}).Accepted());
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::AwaitManageResponse);
  EXPECT_TRUE(server.Open(kManager).SetUp().Accepted());
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::RunSession);
}

// Starts four times and lets the manager refuse at a different stage each time; each Start must
// work after the refusal before it.
TEST_F(Xdmcp, EndsWithTheManagersRefusal) {
  Start(XdmcpState::Query);
  Tell(Unwilling, "");
  Start(XdmcpState::Query);
  TellWilling();
  // The Request offered no authentication, so an Accept that names one counts as an authentication
  // failure.
  Tell(Accept, kSession + Array("DES") + Array("") + Array("") + Array(""));
  Start(XdmcpState::Query);
  TellWilling();
  Tell(Decline, Array("no") + Array("") + Array(""));
  StartUpToManage("cookie");
  // The extra byte is included in the packet's length but belongs to no field. Such a packet is
  // ignored, and the exact one after it ends the session.
  Tell(Failed, kSession + Array("no") + "!");
  EXPECT_FALSE(XdmcpIsOff());
  Tell(Failed, kSession + Array("no"));
  EXPECT_TRUE(XdmcpIsOff());
  // The counts cover all four rounds, so a report for the malformed Failed would show up here as a
  // 2.
  for (const Message message : {Message::XdmcpUnwilling, Message::XdmcpAuthenticationFailed, Message::XdmcpDeclined,
                                Message::XdmcpSessionFailed})
    EXPECT_EQ(server.TimesReported(message), 1);
}

TEST_F(Xdmcp, ADeadSessionLeadsToANewQuery) {
  StartUpToManage("");
  server.Open(kManager).SetUp();
  server.AdvanceClock(180'000);
  Sent();
  Tell(Alive, "\0"s + kSession);
  EXPECT_EQ(server.TimesReported(Message::XdmcpSessionDead), 1);
  EXPECT_EQ(Sent(), Packet(Query, "\0"s));
}

TEST_F(Xdmcp, TheChooserListsEachHostOnceAndWaitsForTheUser) {
  Start(XdmcpState::Broadcast);
  EXPECT_EQ(server.network.datagramsFromServer.at(0).peer.InternetAddress(), 0xC0A801FF);
  EXPECT_EQ(Sent(), Packet(BroadcastQuery, "\0"s));
  for (const uint32_t host : {kStranger, kManager, kStranger}) TellWilling(host);
  // A minute without a choice must neither time out nor send anything; the count of one datagram
  // below depends on that.
  server.AdvanceClock(60'000);
  ASSERT_EQ(XdmcpWillingHosts().size(), 2);
  EXPECT_EQ(XdmcpWillingHosts()[1].status, "ready");
  // Choices count from 1, so 2 picks the entry at index 1. Hosts stand in order of first answer,
  // which makes that the manager.
  XdmcpChooseHost(2);
  ASSERT_EQ(server.network.datagramsFromServer.size(), 1);
  EXPECT_EQ(server.network.datagramsFromServer[0].peer.InternetAddress(), kManager);
}

TEST_F(Xdmcp, ARequestThatDidNotGoOutIsSentAgain) {
  Start(XdmcpState::Query);
  Sent();
  server.network.datagramsBlocked = true;
  TellWilling();
  // The failed send keeps the state back, and the next timeout then sends the Request again.
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::StartConnection);
  server.network.datagramsBlocked = false;
  server.AdvanceClock(2000);
  EXPECT_EQ(Sent().substr(0, 4), "\0\1\0\7"s);
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::AwaitRequestResponse);
}

TEST_F(Xdmcp, OffersTheDisplayItListensOnAndTheAddressesOfThisGeneration) {
  // The reset has to come before the registration, since addresses belong to one server
  // generation. The Request below lists only 10.0.0.5.
  server.Reset();
  XdmcpRegisterConnection(0x0A000005);
  // The number 9 must win over the 3 from the settings. The old value is put back at the end
  // because this status is shared beyond the fixture.
  const int listening = std::exchange(listenerStatus.activeDisplayNumber, 9);  // a Terminal Server session's
  Start(XdmcpState::Query);
  Sent();
  TellWilling();
  EXPECT_EQ(Sent(), Packet(Request, "\0\x09\1\0\0\1"s + Array("\x0A\0\0\x05"s) + Array("") + Array("") + "\2" +
                                        Array("MIT-MAGIC-COOKIE-1") + Array("XC-QUERY-SECURITY-1") + Array("")));
  listenerStatus.activeDisplayNumber = listening;
}

TEST_F(Xdmcp, ARegisteredAuthenticationIsOfferedMadeAndChecked) {
  static std::string added;
  XdmcpRegisterAuthentication(
      "TEST-AUTH", "secret",
      {.validate = [](std::string_view secret, std::string_view received, XdmcpOpcode) { return received == secret; },
       .generate =
           [](std::string_view secret, std::string& outgoing, XdmcpOpcode) {
             outgoing = std::string(secret) + "!";
             return true;
           },
       .addAuthorization =
           [](std::string_view name, std::string_view) {
             added = name;
             return true;
           }});
  XdmcpRegisterManufacturerDisplayID("PC-1");
  // Plays the exchange up to the manager's Accept and leaves the verdict on its authentication
  // data to the caller.
  const auto accept = [&](const std::string& data) {
    Start(XdmcpState::Query);
    // The Query now counts one authentication name, where the other tests expect a count of 0.
    EXPECT_EQ(Sent(), Packet(Query, "\1"s + Array("TEST-AUTH")));
    Tell(Willing, Array("TEST-AUTH") + Array("host") + Array("ready"));
    const std::string request = Sent();
    EXPECT_NE(request.find(Array("TEST-AUTH") + Array("secret!")), std::string::npos);
    EXPECT_TRUE(request.ends_with(Array("PC-1")));
    Tell(Accept, kSession + Array("TEST-AUTH") + Array(data) + Array("MIT-MAGIC-COOKIE-1") + Array("c"));
  };
  // The validate hook compares the data with "secret", so this Accept fails and switches XDMCP
  // off, while the same exchange with the right data goes on to Manage.
  accept("forged");
  EXPECT_EQ(server.TimesReported(Message::XdmcpAuthenticationFailed), 1);
  EXPECT_TRUE(XdmcpIsOff());
  accept("secret");
  EXPECT_EQ(XdmcpCurrentState(), XdmcpState::AwaitManageResponse);
  EXPECT_EQ(added, "MIT-MAGIC-COOKIE-1");
}

TEST_F(Xdmcp, NamesItsHostForTheHostnameAuthentication) {
  // Both lengths come first and include the closing zero: 14 for "hp-hostname-1" and 3 for "pc".
  EXPECT_EQ(XdmcpHostnameAuthData(), "\0\x0E\0\3hp-hostname-1\0pc\0"s);
}

TEST_F(Xdmcp, RefusesTheConnectionsThatWaitBeforeTheQuery) {
  // This socket connects before Start and must be closed without disturbing the Query.
  const std::shared_ptr<FakeSocket> early = server.network.ConnectFrom(kManager);
  Start(XdmcpState::Query);
  EXPECT_TRUE(early->closedByServer);
  EXPECT_EQ(Sent(), Packet(Query, "\0"s));
}

TEST(BroadcastAddress, HasFourNumbersInCNotation) {
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {" 10.0.1.255 \t", 0x0A0001FF},
      {"0xA,010 1-2", 0x0A080102},
      {"1.2.3", {}},
      {"1.2.3.256", {}},
      {"1.2.3.4.", {}},
      {"", {}},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(ParseBroadcastAddress(text), address) << text;
  std::string padded = "10.0.1.255";
  padded.resize(260, ' ');
  EXPECT_EQ(ParseBroadcastAddress(padded + "junk"), 0x0A0001FF);
  EXPECT_EQ(ParseBroadcastAddress(padded.substr(1) + "junk"), std::nullopt);
}

}  // namespace
}  // namespace testing
