// Connection set-up, authorization and host access.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "testing/temp_folder.h"
#include "xserver/core/access/authorization.h"
#include "xserver/core/access/host_file.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using base::ByteOrder;
using namespace std::string_literals;
using xserver::Message;

// An address is a number with its first octet on top, so kStranger, 0x0A000003, is the host that
// other tests write as the four bytes "\12\0\0\3".
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kListedHost = 0x0A000002;
constexpr uint32_t kStranger = 0x0A000003;
const std::string kCookieName = "MIT-MAGIC-COOKIE-1";

// One entry of an authority file. The numbers are big-endian whatever the byte order of the
// client, and a 16-bit length stands before each text: for the cookie "right" the record ends in
// 18, the cookie name, 5 and "right".
std::string AuthorityRecord(const std::string& cookie) {
  base::ByteWriter out{ByteOrder::Big};
  out.U16(256)
      .U16(2)
      .Text("pc")
      .U16(1)
      .Text("5")
      .U16(kCookieName.size())
      .Text(kCookieName)
      .U16(cookie.size())
      .Text(cookie);
  return std::string(base::AsText(out.View()));
}

// The folder must outlive the server, because the files are looked up again while it runs: a
// cookie that a test writes after the start still counts.
SimulationOptions WithFiles(const TempFolder& folder, int accessControl) {
  return {.numbers = {{Setting::AccessControl, accessControl}},
          .strings = {{StringSetting::UserDirectory, folder.Path() + "/"},
                      {StringSetting::HostAccessFile, folder.Path("hosts")}},
          .hosts = {{"listed", kListedHost}, {"stranger", kStranger}}};
}

// Each call opens a connection of its own. An empty cookie is sent with an empty name too, so a
// test that wants a cookie without its name has to call SetUp itself.
bool Admits(SimulatedServer& server, uint32_t from, const std::string& cookie = "") {
  return server.Open(from).SetUp({cookie.empty() ? "" : kCookieName, cookie}).Accepted();
}

TEST(Setup, DescribesTheServerInEitherByteOrder) {
  SimulatedServer server{{.numbers = {{Setting::KeyboardLayer, 1}}, .strings = {{StringSetting::VendorName, "V"}}}};
  uint32_t index = 0;
  for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    const SetupAnswer answer = server.Open(kLoopback, order).SetUp();
    EXPECT_EQ(answer.U16(offsetof(xcb_setup_t, protocol_major_version)), 11);
    EXPECT_EQ(answer.U32(offsetof(xcb_setup_t, release_number)), 7);
    // The base is the client's index shifted by 22 bits: 0x400000 for the first client and
    // 0x800000 for the second. The mask 0x3FFFFF covers the 22 bits below, so the ids of two
    // clients cannot meet.
    EXPECT_EQ(answer.U32(offsetof(xcb_setup_t, resource_id_base)), ++index << 22);
    EXPECT_EQ(answer.U32(offsetof(xcb_setup_t, resource_id_mask)), 0x3FFFFF);
    EXPECT_EQ(answer.U16(offsetof(xcb_setup_t, maximum_request_length)), 65535);
    // The text has 27 characters and is padded with one zero to a multiple of four. The s suffix
    // keeps that zero in the expected string.
    EXPECT_EQ(answer.Text(sizeof(xcb_setup_t), 28), "DECWINDOWS compatibility. V\0"s);
    // The answer is read from its end: the last visual, and right before it the depth that owns
    // it. This finds the depth only if it lists a single visual, which the check of visuals_len
    // confirms.
    const size_t lastVisual = answer.bytes.size() - sizeof(xcb_visualtype_t);
    EXPECT_EQ(answer.U16(lastVisual + offsetof(xcb_visualtype_t, colormap_entries)), 256);
    EXPECT_EQ(answer.U16(lastVisual - sizeof(xcb_depth_t) + offsetof(xcb_depth_t, visuals_len)), 1);
  }
}

TEST(Setup, TheOneScreenPadsItsRowsByThePixmapFormats) {
  SimulatedServer server;
  xserver::ScreenRec* const screen = &xserver::TheScreen();
  // The initializer returns true, so the -1 comes from there being a screen already and not from a
  // failed initialization.
  EXPECT_EQ(xserver::AddScreen([](int, xserver::ScreenRec&, int, char**) { return true; }, 0, nullptr), -1);
  EXPECT_EQ(&xserver::TheScreen(), screen);
  EXPECT_EQ(screen->myNum, 0);
  EXPECT_EQ(xserver::RootWindowOf(*screen), xserver::RootWindow());
  // Formats of 1, 8 and 32 bits per pixel, each padded to 32 bits; depth 4 has no format.
  const struct {
    int depth;
    size_t width, bytes;
  } rows[] = {{1, 32, 4}, {1, 33, 8}, {8, 5, 8}, {24, 3, 12}, {4, 9, 8}, {4, 8, 4}};
  // A row is width times bits per pixel, rounded up to 32 bits. 33 pixels of depth 1 need two
  // words, or 8 bytes, and 3 pixels of depth 24 take 32 bits each, or 12 bytes. Without a format
  // the depth itself serves as the bits per pixel: 9 pixels of depth 4 are 36 bits, which again
  // makes 8 bytes.
  for (const auto& row : rows) EXPECT_EQ(xserver::PixmapRowBytes(row.width, row.depth), row.bytes) << row.depth;
}

TEST(Setup, RefusesOtherVersionsWithAReasonAndOtherByteOrdersWithout) {
  SimulatedServer server;
  SimulatedClient newer = server.Open(kLoopback, ByteOrder::Big);
  EXPECT_TRUE(newer.SetUp({.minor = 1}).Reason().starts_with("Protocol version mismatch"));
  EXPECT_TRUE(newer.IsClosed());

  SimulatedClient odd = server.Open();
  // A full 12-byte prefix for version 11 (octal 13) whose first byte is neither of the protocol's
  // order marks, 'l' and 'B'. No order is known in which to write a reason, so the connection
  // closes without a byte sent.
  odd.SendBytes(base::AsBytes("x\0\13\0\0\0\0\0\0\0\0\0"s));
  EXPECT_TRUE(odd.IsClosed());
  EXPECT_EQ(odd.socket->fromServer, "");
}

// Mode 0 admits everyone. Mode 1 admits by host or by cookie, so a wrong cookie does not hurt a
// client on the loopback address. In mode 2 the cookie alone counts and must match in full: "righ"
// is refused. 32000 lets the host file decide, and the unknown mode 7 acts like 0.
TEST(Setup, AdmitsByModeHostAndCookie) {
  const struct {
    int mode;
    uint32_t from;
    const char* cookie;
    bool admitted;
  } cases[] = {
      {0, kStranger, "", true},
      {1, kStranger, "", false},
      {1, kStranger, "wrong", false},
      {1, kStranger, "right", true},
      {1, kListedHost, "", true},
      {1, kLoopback, "wrong", true},
      {1, FakeNetwork::kOwnAddress, "", true},
      {2, kListedHost, "", false},
      {2, kLoopback, "righ", false},
      {2, kStranger, "right", true},
      {32000, kStranger, "", false},
      {7, kStranger, "", true},
  };
  TempFolder folder;
  // The indented comment names the stranger, who must not get in by it. The other line carries a
  // domain and a carriage return, and must still lead to the address known as "listed".
  folder.Write("hosts", "  # stranger\r\nlisted.example.org\r\n");
  // The second record is cut short: it announces 7 bytes and has 3. The whole record before it
  // must count all the same.
  folder.Write("ztauth", AuthorityRecord("right") + "\1\0\0\7cut"s);
  for (const auto& [mode, from, cookie, admitted] : cases) {
    // The mode is given at the start, so every row needs a fresh server.
    SimulatedServer server{WithFiles(folder, mode)};
    EXPECT_EQ(Admits(server, from, cookie), admitted) << mode << " " << std::hex << from << " " << cookie;
  }
}

TEST(Setup, ThePolicyDecidesOnUnauthorizedClients) {
  SimulatedServer server;
  xserver::StoreSetting(Setting::UnauthorizedClientPolicy, 0);
  SimulatedClient tolerated = server.Open(kStranger);
  EXPECT_TRUE(tolerated.SetUp().Accepted());
  // Being let in by the policy does not make the client an authorized one: it may not switch
  // access control.
  EXPECT_EQ(tolerated.Check(XCB_SET_ACCESS_CONTROL, 0).ErrorCode(), XCB_ACCESS);

  xserver::StoreSetting(Setting::UnauthorizedClientPolicy, 1);
  // Nobody has said yes at this point, so the question ends in a refusal whose reason is the
  // consent message.
  EXPECT_EQ(server.Open(kStranger).SetUp().Reason(), xserver::FormatMessageString(Message::ClientNeedsConsent));
  server.userAnswer = xserver::Answer::Yes;
  EXPECT_TRUE(Admits(server, kStranger));
  // Both attempts under policy 1 asked the user. The one under policy 0 did not, or the count
  // would be 3.
  EXPECT_EQ(server.TimesReported(Message::AskAdmitClientFrom), 2);
}

TEST(Setup, ACookieCountsFromWhenItIsWrittenUntilTheReset) {
  TempFolder folder;
  SimulatedServer server{WithFiles(folder, 2)};
  // There is no authority file yet. This failed attempt must not keep the server from reading the
  // file once it appears.
  EXPECT_FALSE(Admits(server, kLoopback, "first"));
  folder.Write("ztauth", AuthorityRecord("first"));
  EXPECT_TRUE(Admits(server, kLoopback, "first"));
  // The right cookie under an empty protocol name is refused.
  EXPECT_FALSE(server.Open().SetUp({"", "first"}).Accepted());
  folder.Write("ztauth", AuthorityRecord("other"));
  EXPECT_TRUE(Admits(server, kLoopback, "other"));
  // The file now holds "other" alone, yet "first" stays good: cookies once read are kept beside
  // the newer ones. The reset drops them, and after it just the file's present content counts.
  EXPECT_TRUE(Admits(server, kLoopback, "first"));
  server.Reset();
  EXPECT_FALSE(Admits(server, kLoopback, "first"));
}

TEST(Setup, AGeneratedCookieIsFreshAndAdmits) {
  SimulatedServer server;
  xserver::securityHooks.AddTimedAuthorization = [](uint32_t, uint32_t) { return true; };
  ASSERT_TRUE(xserver::GenerateLocalCookie());
  const std::string text = xserver::StoredSetting(StringSetting::LocalCookie);
  ASSERT_TRUE(xserver::GenerateLocalCookie());
  // The hooks are global, so they are cleared lest later tests run with this one.
  xserver::securityHooks = {};
  EXPECT_NE(text, xserver::StoredSetting(StringSetting::LocalCookie));
  // 18 characters of name, 2 more and 32 hexadecimal digits, which are the 16 bytes of the cookie.
  ASSERT_EQ(text.size(), 52);
  std::string cookie;
  for (size_t at = kCookieName.size() + 2; at < text.size(); at += 2)
    cookie += std::stoi(text.substr(at, 2), nullptr, 16);
  // The stored setting holds the second cookie by now, but the first one must still admit, even a
  // stranger.
  EXPECT_TRUE(Admits(server, kStranger, cookie));
}

TEST(Setup, ARunningClientsStateCallbacksGetItsAnswerInTheServersOrder) {
  SimulatedServer server;
  // The callback is a plain function pointer, so its lambda cannot capture anything. What it hears
  // goes through the data pointer into this record.
  struct Heard {
    std::vector<std::string> answers;
    int runningWithoutAnswer = 0;
  } heard;
  const xserver::CallbackProcPtr note = [](xserver::CallbackListPtr*, void* data, void* callData) {
    Heard& into = *static_cast<Heard*>(data);
    const auto& info = *static_cast<xserver::NewClientInfoRec*>(callData);
    // Other changes of state come without an answer. Reaching the running state without one would
    // be an error, so such calls are counted and the count must stay 0.
    if (!info.answer) {
      into.runningWithoutAnswer += info.client->clientState == xserver::ClientState::Running;
      return;
    }
    EXPECT_EQ(info.client->clientState, xserver::ClientState::Running);
    into.answers.push_back(std::string(base::AsText(info.answer->prefix)) +
                           std::string(base::AsText(info.answer->block)));
  };
  ASSERT_TRUE(xserver::AddCallback(&xserver::ClientStateCallback, note, &heard));
  const SetupAnswer little = server.Open(kLoopback, ByteOrder::Little).SetUp();
  const SetupAnswer big = server.Open(kLoopback, ByteOrder::Big).SetUp();
  // The list is global and holds a pointer to `heard`, so the entry has to go before this function
  // returns.
  xserver::DeleteCallback(&xserver::ClientStateCallback, note, &heard);
  const std::vector<std::string>& answers = heard.answers;
  const int runningWithoutAnswer = heard.runningWithoutAnswer;

  ASSERT_EQ(answers.size(), 2);
  EXPECT_EQ(runningWithoutAnswer, 0);
  EXPECT_EQ(answers[0], little.bytes);
  // The second client reads big-endian, but the callback got the answer before it was swapped, so
  // it is read here as little-endian.
  const XPacket seen{answers[1], ByteOrder::Little};
  EXPECT_EQ(seen.U8(0), 1);
  EXPECT_EQ(seen.U16(2), 11);
  // The length field counts words of 4 bytes after the 8-byte prefix.
  EXPECT_EQ(seen.U16(6) * 4u + 8, seen.bytes.size());
  EXPECT_EQ(seen.bytes.size(), big.bytes.size());
  EXPECT_EQ(seen.U32(offsetof(xcb_setup_t, resource_id_base)), big.U32(offsetof(xcb_setup_t, resource_id_base)));
  EXPECT_EQ(seen.U16(offsetof(xcb_setup_t, maximum_request_length)),
            big.U16(offsetof(xcb_setup_t, maximum_request_length)));
}

TEST(Setup, ASecurityQueryLeadsToASecondPrefixAndCountsAsNoClient) {
  SimulatedServer server;
  xserver::securityHooks.GetSitePolicyStrings = [] { return std::vector{"site"s}; };
  const SimulatedClient resident = server.Connect();
  // The server's one site policy is "site". With a second byte of 0 the list has to name it, and
  // with 1 it must not. Lists that end early, announce more bytes than they have or leave bytes
  // over are refused. The result is the first byte of the answer: 2 asks for a second prefix and 0
  // is a failure.
  const std::pair<std::string, int> policies[] = {
      {"", 2},      {"\2\0\1\4site"s, 2}, {"\2\1\0"s, 2},       {"\2\0\0"s, 0},        {"\2\1\1\4site"s, 0},
      {"\2\0"s, 0}, {"\1"s, 0},           {"\2\0\1\5site"s, 0}, {"\2\0\1\4site!"s, 0},
  };
  for (const auto& [policy, result] : policies) {
    SimulatedClient proxy = server.Open(kStranger, ByteOrder::Big);
    EXPECT_EQ(proxy.SetUp({"XC-QUERY-SECURITY-1", policy}).U8(0), result) << PrintToString(policy);
    proxy.Disconnect();
  }
  xserver::securityHooks = {};
  // Just the resident is counted. The queries, answered or refused, must leave no client behind.
  EXPECT_EQ(xserver::clientTable.nClients, 1);

  for (const uint32_t from : {kLoopback, kStranger}) {
    SimulatedClient proxy = server.Open(from, ByteOrder::Big);
    proxy.SetUp({"XC-QUERY-SECURITY-1"});
    // The second prefix on the same connection is judged like any first one. The query itself
    // earns no admission, so the stranger is still refused.
    EXPECT_EQ(proxy.SetUp().Accepted(), from == kLoopback);
  }
}

TEST(Setup, ASilentPeerIsDroppedAtTheFirstAcceptAfterAMinute) {
  SimulatedServer server;
  const SimulatedClient running = server.Connect();
  const SimulatedClient silent = server.Open();
  server.AdvanceClock(59'000);
  // Accepting a newcomer is what makes the server look for silent peers. At 59 seconds the peer
  // may stay, and at 61 the next newcomer gets it dropped. The running client is just as old but
  // has finished its set-up.
  server.Connect();
  EXPECT_FALSE(silent.IsClosed());
  server.AdvanceClock(2'000);
  server.Connect();
  EXPECT_TRUE(silent.IsClosed());
  EXPECT_FALSE(running.IsClosed());
}

TEST(Setup, AFullClientTableIsGivenAsTheReason) {
  SimulatedServer server;
  for (int count = 1; count < xserver::kMaxClients; ++count) {
    SimulatedClient client = server.Connect();
    // A client that retains its resources keeps its place in the table after it disconnects, so
    // the table fills up without that many open sockets. Counting starts at 1 because the first
    // client has index 1.
    client.Send(XCB_SET_CLOSE_DOWN_MODE, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    client.Disconnect();
  }
  const SetupAnswer answer = server.Open(kLoopback, ByteOrder::Big).SetUp();
  EXPECT_EQ(answer.Reason(), "Maximum number of clients reached");
  // The reason has 33 characters, padded to 36, which are 9 words.
  EXPECT_EQ(answer.U16(6), 9);
  server.Reset();
  // The reset has freed the retained places too, so the first index is given out again.
  EXPECT_EQ(server.Connect().IdBase(), 1 << 22);
}

TEST(Hosts, ClientsChangeAndListThem) {
  SimulatedServer server;
  SimulatedClient client = server.Connect(ByteOrder::Big);
  const auto change = [&](int mode, int family, const std::string& address) {
    return client.Check(XCB_CHANGE_HOSTS, mode, client.Body().U8(family).U8(0).U16(address.size()).Text(address));
  };
  const int before = client.Ask(XCB_LIST_HOSTS).U16(8);
  change(XCB_HOST_MODE_INSERT, XCB_FAMILY_INTERNET, "\12\0\0\3"s);
  // Adding a host a second time succeeds without a second entry: the count below grows by one.
  change(XCB_HOST_MODE_INSERT, XCB_FAMILY_INTERNET, "\12\0\0\3"s);
  const XPacket list = client.Ask(XCB_LIST_HOSTS);
  EXPECT_EQ(list.U16(8), before + 1);
  // The new host comes first in the list: family 0, a pad byte, the length 4 in the client's
  // big-endian order and the four address bytes.
  EXPECT_EQ(list.Text(32, 8), "\0\0\0\4\12\0\0\3"s);
  EXPECT_TRUE(Admits(server, kStranger));
  change(XCB_HOST_MODE_DELETE, XCB_FAMILY_INTERNET, "\12\0\0\3"s);
  EXPECT_FALSE(Admits(server, kStranger));

  // The error value names the field at fault: the family if it is not supported (2 and 6),
  // otherwise the length, here 5 bytes for a DECnet address.
  EXPECT_EQ(change(XCB_HOST_MODE_INSERT, XCB_FAMILY_CHAOS, "ab").ErrorValue(), 2);
  EXPECT_EQ(change(XCB_HOST_MODE_INSERT, XCB_FAMILY_INTERNET_6, "abcd").ErrorValue(), 6);
  EXPECT_EQ(change(XCB_HOST_MODE_INSERT, XCB_FAMILY_DECNET, "\3\0abc"s).ErrorValue(), 5);
  // The requests from here on are well formed, so the access errors come from the trust level
  // alone. Even listing the hosts is denied.
  client.Record().trustLevel = xserver::TrustLevel::Untrusted;
  EXPECT_EQ(change(XCB_HOST_MODE_INSERT, XCB_FAMILY_INTERNET, "abcd").ErrorCode(), XCB_ACCESS);
  EXPECT_EQ(client.Check(XCB_SET_ACCESS_CONTROL, 0).ErrorCode(), XCB_ACCESS);
  EXPECT_EQ(client.Ask(XCB_LIST_HOSTS).ErrorCode(), XCB_ACCESS);
}

TEST(Hosts, SwitchingAccessControlChecksConnectionsOnlyWhereTheSettingAllows) {
  for (const int setting : {0, 1}) {
    SCOPED_TRACE(setting);
    SimulatedServer server{{.numbers = {{Setting::AccessControl, setting}}}};
    SimulatedClient client = server.Connect();
    client.Check(XCB_SET_ACCESS_CONTROL, 0);
    EXPECT_EQ(client.Ask(XCB_LIST_HOSTS).U8(1), 0);
    EXPECT_TRUE(Admits(server, kStranger));
    client.Check(XCB_SET_ACCESS_CONTROL, 1);
    EXPECT_EQ(client.Ask(XCB_LIST_HOSTS).U8(1), 1);
    // With the setting at 0 the request still changes the mode that clients are told, but
    // connections are not checked, so the stranger gets in although the reply says 1.
    EXPECT_EQ(Admits(server, kStranger), setting == 0);
  }
}

TEST(Hosts, TheAutomaticModeFollowsTheFile) {
  TempFolder folder;
  // The stored 32000 is replaced by 0 if the file names no host and by 1 if it names one, even one
  // that cannot be found. `mode` doubles as the number of messages expected after the reset, since
  // the first start reports no unknown host.
  for (const auto& [file, mode] : {std::pair{"; nothing\n", 0}, std::pair{"unknown\n", 1}}) {
    folder.Write("hosts", file);
    SimulatedServer server{WithFiles(folder, 32000)};
    EXPECT_EQ(xserver::StoredSetting(Setting::AccessControl), mode);
    EXPECT_EQ(server.TimesReported(Message::HostFileUnknownHost), 0);
    server.Reset();
    EXPECT_EQ(server.TimesReported(Message::HostFileUnknownHost), mode);
    EXPECT_EQ(server.TimesReported(Message::HostFileNoHosts), mode);
  }
}

TEST(HostFile, TellsTheKindsOfLineApartAndGoesOnWithLongTails) {
  using enum xserver::Transport;
  // The '#' and its 118 dashes are taken as one piece of an overlong line, and what follows is
  // read as a line of its own, so "further" is a host. A tail that starts with '#' after 119
  // blanks stays a comment. Two colons mark a DECnet node and are cut off with the rest, while a
  // single colon remains in the name. Blanks go in front but stay at the end.
  const std::string text =
      "node::0\n\thost:0\r\n#" + std::string(118, '-') + "  further\n\n;x\n" + std::string(119, ' ') + "#\nlast ";
  EXPECT_EQ(xserver::ParseHostFile(text),
            (std::vector<xserver::HostLine>{{DECnet, "node"}, {Tcp, "host:0"}, {Tcp, "further"}, {Tcp, "last "}}));
}

}  // namespace
}  // namespace testing
