// The whole server, against Debian's X clients and against clients that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "xserver/testing/request_soup.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

using base::ByteOrder;
using namespace std::string_literals;

void ExpectOutput(const XServer& server, const std::string& command, std::initializer_list<std::string_view> parts) {
  const CommandResult result = server.Run(command);
  EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
  for (const std::string_view part : parts)
    EXPECT_NE(result.output.find(part), std::string::npos) << command << " did not print " << part << "\n"
                                                           << result.output;
}

TEST(Clients, TheStandardToolsDescribeTheServer) {
  const XServer server{{.files = {{"xhost.txt", "10.1.2.3\n"}}}};
  const XClient client = server.Connect();
  client.SetTitle(client.CreateWindow(client.Root(), {10, 20, 30, 40}), "probe");
  ExpectOutput(server, "xdpyinfo",
               {"version number:    11.0", "vendor string:    Vantorel", "vendor release number:    7",
                "1024x768 pixels (271x203 millimeters)", "depth of root window:    24 planes", "TrueColor"});
  ExpectOutput(server, "xwininfo -root -tree", {"\"probe\": ()  30x40+10+20"});
  ExpectOutput(server, "xprop -root", {"_ZYV_WM_RUNNING(STRING)"});
  ExpectOutput(server, "xlsatoms", {"1\tPRIMARY\n", "68\tWM_TRANSIENT_FOR\n", "103\tEMBEDWIN\n"});
  ExpectOutput(server, "xmodmap", {"Shift_L", "Control_L"});
  ExpectOutput(server, "xset q", {"timeout:  600", "Font Path:", "misc"});
  ExpectOutput(server, "xhost", {"access control enabled", "INET:10.1.2.3"});
}

TEST(Clients, APropertyReachesAClientOfTheOtherByteOrderSwapped) {
  const XServer server;
  ExpectOutput(server, "xprop -root -f T 32c -set T 1,2,3", {});
  RawClient client = server.ConnectRaw(ByteOrder::Big);
  const uint32_t atom = client.Ask(XCB_INTERN_ATOM, 1, client.Body().U16(1).U16(0).Text("T")).U32(8);
  const XPacket reply =
      client.Ask(XCB_GET_PROPERTY, 0, client.Body().U32(client.Root()).U32(atom).U32(0).U32(0).U32(9));
  EXPECT_EQ(reply.bytes.substr(32), "\0\0\0\1\0\0\0\2\0\0\0\3"s);
}

TEST(Clients, ARealClientDraws) {
  const XServer server;
  const auto xlogo = server.StartClient("xlogo -fg red -bg blue -geometry 100x100");
  const Window window = XServer::TopLevel("xlogo");
  WaitFor([&] { return window.Pixels().Count(0xFF0000) > 1000 && window.Pixels().Count(0x0000FF) > 5000; }, "the logo");
}

TEST(Clients, OnlyTheCookieThatXauthWroteAdmits) {
  const XServer server{{.numbers = {{Setting::AccessControl, 2}}}};
  const auto connectsWith = [&](const std::string& cookie) {
    return server.Run("xauth add $DISPLAY . " + cookie + " && xdpyinfo").status == 0;
  };
  const std::string file = ShellQuote(server.UserDirectory().Path("ztauth"));
  server.Run("xauth -f " + file + " add :9 . 00112233445566778899aabbccddeeff");
  EXPECT_NE(server.Run("xdpyinfo").output.find("not authorized"), std::string::npos);
  EXPECT_FALSE(connectsWith("00112233445566778899aabbccddeef0"));
  EXPECT_TRUE(connectsWith("00112233445566778899aabbccddeeff"));
}

TEST(Clients, TheUserCanAdmitAClientWhileOthersWait) {
  const XServer server{{.numbers = {{Setting::AccessControl, 2}, {Setting::UnauthorizedClientPolicy, 1}}}};
  for (const int answer : {kXNo, kXYes}) {
    const auto client = server.StartClient("xdpyinfo");
    EXPECT_NE(Desktop::AnswerMessageBox(answer).find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(client->WaitForExit(), answer == kXYes ? 0 : 1);
  }
}

TEST(Clients, AResetForgetsClientsAndTheirAtoms) {
  const XServer server;
  const XClient earlier = server.Connect();
  earlier.Atom("MORTAL");
  server.Reset();
  EXPECT_FALSE(earlier.Sync());
  const XClient later = server.Connect();
  EXPECT_EQ(later.Reply(xcb_intern_atom_reply, xcb_intern_atom(later, true, 6, "MORTAL"))->atom, XCB_NONE);
  ExpectOutput(server, "xlsfonts -fn fixed", {"fixed"});
}

// Every client takes an entry of the socket table, and the listening socket one more.
TEST(Clients, AClientBeyondTheSocketTableIsClosedAtOnceAndTheNextFreeEntryServes) {
  constexpr size_t kSocketTableSize = 64;
  const XServer server;
  std::vector<std::unique_ptr<RawClient>> admitted;
  const auto connect = [&](ByteOrder order) {
    auto client = std::make_unique<RawClient>(server.Port(), order);
    const SetupAnswer answer = client->SetUp();
    if (answer.Accepted()) admitted.push_back(std::move(client));
    return answer;
  };
  while (connect(ByteOrder::Little).Accepted()) ASSERT_LT(admitted.size(), kSocketTableSize);
  EXPECT_EQ(admitted.size(), kSocketTableSize - 1);
  RawClient refused{server.Port(), ByteOrder::Big};
  EXPECT_EQ(refused.SetUp().bytes, "");
  EXPECT_TRUE(refused.Connection().WaitForClose());
  EXPECT_TRUE(admitted.front()->RoundTrip());
  admitted.pop_back();
  WaitFor([&] { return connect(ByteOrder::Big).Accepted(); }, "a client in the freed entry");
  EXPECT_TRUE(admitted.back()->RoundTrip());
}

TEST(Clients, AClientThatNeverReadsHoldsUpNobody) {
  const XServer server;
  RawClient deaf = server.ConnectRaw();
  const uint32_t pixmap = deaf.NewId();
  deaf.Send(XCB_CREATE_PIXMAP, 24, deaf.Body().U32(pixmap).U32(deaf.Root()).U16(1000).U16(1000));
  for (int count = 0; count < 5; ++count)
    deaf.Send(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, deaf.Body().U32(pixmap).U32(0).U16(1000).U16(1000).U32(~0u));
  EXPECT_TRUE(server.Connect().Sync());
  for (int count = 0; count < 5; ++count) EXPECT_EQ(deaf.Read().bytes.size(), 32 + 4'000'000);
}

TEST(Clients, AClientThatAsksForImagesAndNeverReadsIsHeldBack) {
  // Seconds of asking; each second the server could make gigabytes of replies.
  constexpr auto kFlood = std::chrono::seconds{8};
  constexpr auto kPrompt = std::chrono::milliseconds{50};
  constexpr int64_t kMostMemory = int64_t{300} << 20;
  constexpr uint16_t kSide = 400;
  constexpr int kPairsPerSend = 64;
  const XServer server;
  RawClient deaf = server.ConnectRaw();
  const uint32_t pixmap = deaf.NewId();
  deaf.Send(XCB_CREATE_PIXMAP, 24, deaf.Body().U32(pixmap).U32(deaf.Root()).U16(kSide).U16(kSide));
  ASSERT_TRUE(deaf.RoundTrip());
  base::ByteWriter requests;
  for (int count = 0; count < kPairsPerSend; ++count) {
    requests.U8(XCB_GET_IMAGE).U8(XCB_IMAGE_FORMAT_Z_PIXMAP).U16(5).U32(pixmap).U32(0).U16(kSide).U16(kSide).U32(~0u);
    requests.U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1);
  }
  const std::string burst{base::AsText(requests.View())};
  std::thread sender{[&] {
    while (deaf.Connection().Send(burst)) {
    }
  }};

  RawClient bystander = server.ConnectRaw();
  std::vector<std::chrono::microseconds> trips;
  int64_t mostMemory = 0;
  const auto end = std::chrono::steady_clock::now() + kFlood;
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    const bool answered = bystander.Ask(XCB_GET_INPUT_FOCUS).IsReply();
    trips.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - now));
    if (!answered) break;
    if (trips.size() % 100 == 1) mostMemory = std::max(mostMemory, server.Process().CurrentUsage().memoryBytes);
  }
  deaf.Connection().FinishSending();
  sender.join();
  ASSERT_TRUE(bystander.RoundTrip());
  std::ranges::sort(trips);
  const auto median = trips[trips.size() / 2];
  std::cout << trips.size() << " round trips, median " << median.count() << " us, 99th percentile "
            << trips[trips.size() * 99 / 100].count() << " us, worst " << trips.back().count()
            << " us; the server used at most " << (mostMemory >> 20) << " MB\n";
  EXPECT_LT(median, kPrompt);
  EXPECT_LT(mostMemory, kMostMemory);

  // The server notices the client go, although it no longer reads from it.
  deaf.Connection().Close();
  EXPECT_TRUE(Eventually(
      [&] { return bystander.Ask(XCB_GET_GEOMETRY, 0, bystander.Body().U32(pixmap)).ErrorCode() == XCB_DRAWABLE; }));
}

// A busy client sends a stream of requests as fast as the server takes them, and reads no reply.
enum class Flood { Drawing, UnreadReplies };

class BusyClient : public TestWithParam<Flood> {};

INSTANTIATE_TEST_SUITE_P(Floods, BusyClient, Values(Flood::Drawing, Flood::UnreadReplies),
                         [](const auto& info) { return info.param == Flood::Drawing ? "Drawing"s : "UnreadReplies"s; });

TEST_P(BusyClient, LeavesTheServerToANewClient) {
  // Far more than a fair share, and far less than the starved wait of tens of seconds.
  constexpr auto kFairWait = std::chrono::seconds{5};
  constexpr int kRequestsPerSend = 4096;
  constexpr uint16_t kSide = 100;
  const XServer server;
  RawClient busy = server.ConnectRaw();
  const uint32_t pixmap = busy.NewId();
  busy.Send(XCB_CREATE_PIXMAP, 24, busy.Body().U32(pixmap).U32(busy.Root()).U16(kSide).U16(kSide));
  const uint32_t gc = busy.NewId();
  busy.Send(XCB_CREATE_GC, 0, busy.Body().U32(gc).U32(pixmap).U32(0));
  base::ByteWriter requests;
  for (int count = 0; count < kRequestsPerSend; ++count) {
    if (GetParam() == Flood::Drawing)
      requests.U8(XCB_POLY_FILL_RECTANGLE).U8(0).U16(5).U32(pixmap).U32(gc).U16(0).U16(0).U16(kSide).U16(kSide);
    else
      requests.U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1);
  }
  const std::string burst{base::AsText(requests.View())};
  std::atomic<int> bursts = 0;
  std::thread sender{[&] {
    while (busy.Connection().Send(burst)) ++bursts;
  }};
  const bool flooding = Eventually([&] { return bursts > 2; });
  const auto start = std::chrono::steady_clock::now();
  RawClient newcomer{server.Port(), ByteOrder::Little};
  const bool answered = newcomer.SetUp().Accepted() && newcomer.RoundTrip();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  busy.Connection().FinishSending();  // ends a send that the server holds up
  sender.join();
  ASSERT_TRUE(flooding);
  EXPECT_TRUE(answered);
  EXPECT_LT(waited, kFairWait) << waited.count() << " ms";
}

TEST(Clients, DepartedClientsLeaveNothingBehind) {
  constexpr int64_t kAllowedGrowth = 1 << 20;
  const XServer server;
  XServer::LinkedClientStarter();  // its windows and COM's memory are no client's
  const auto comeAndGo = [&](int clients) {
    for (int count = 0; count < clients; ++count) {
      const XClient client = server.Connect();
      const xcb_window_t window = client.CreateWindow(client.Root(), {0, 0, 50, 50}, {{XCB_CW_BACK_PIXEL, 0}});
      xcb_map_window(client, window);
      xcb_copy_area(client, client.CreatePixmap(50, 50), window, client.CreateGC(window), 0, 0, 0, 0, 50, 50);
      client.Sync();
    }
    server.Connect().Sync();
    return std::pair{server.Process().CurrentUsage().memoryBytes, Desktop::FindAll({.hiddenToo = true}).size()};
  };
  const auto [memoryBefore, windowsBefore] = comeAndGo(50);
  const auto [memoryAfter, windowsAfter] = comeAndGo(1000);
  EXPECT_LT(memoryAfter - memoryBefore, kAllowedGrowth);
  EXPECT_EQ(windowsAfter, windowsBefore);
}

// Requests made up from the bytes, and the rest of the bytes as a request cut short. Whatever the skipped opcodes,
// a client neither grabs the server nor changes its access control.
void SendSoup(RawClient& client, const std::string& bytes, int round, int opcodes, int requestsPerOpcode,
              std::initializer_list<int> skipped = {}) {
  const RequestSoup soup{client};
  base::ByteReader in{base::AsBytes(bytes)};
  for (int count = 0; count < opcodes * requestsPerOpcode; ++count) {
    // The order differs from round to round, since early requests destroy what later ones name.
    const int opcode = (count * 7 + round * 31) % opcodes;
    if (opcode == XCB_SET_ACCESS_CONTROL || opcode == XCB_GRAB_SERVER || std::ranges::count(skipped, opcode) != 0)
      continue;
    soup.Send(client, opcode, in);
  }
  client.SendBytes(in.Bytes(3));
}

TEST(Clients, HostileClientsLeaveTheServerAsTheyFoundIt) {
  constexpr int kRounds = 100;
  constexpr int kRequestsPerOpcode = 3;
  constexpr int kOpcodes = 150;
  constexpr int64_t kAllowedGrowth = int64_t{50} << 20;
  // Pixmaps as large as clients may ask for, hundreds of megabytes each, made last: none made later takes their place.
  constexpr std::pair<uint8_t, uint16_t> kHugePixmaps[] = {{1, 32767}, {24, 8000}, {1, 32000}, {24, 7000}};
  const XServer server{{.numbers = {{Setting::EnableAdminExtension, 0}, {Setting::PrintMode, 0}}}};
  XServer::LinkedClientStarter();  // its windows and COM's memory are no client's
  const auto cleanClient = [&] {
    const XClient client = server.Connect();
    const xcb_window_t window = client.CreateWindow(client.Root(), {0, 0, 50, 50}, {{XCB_CW_BACK_PIXEL, 0}});
    xcb_map_window(client, window);
    xcb_copy_area(client, client.CreatePixmap(50, 50), window, client.CreateGC(window), 0, 0, 0, 0, 50, 50);
    EXPECT_TRUE(client.Sync());
    return server.Process().CurrentUsage().memoryBytes;
  };
  // The server loads the GL when a client first uses GLX, and keeps it.
  EXPECT_EQ(server.Run("glxinfo -B").status, 0);
  const int64_t memoryBefore = cleanClient();

  for (int round = 0; round < kRounds; ++round) {
    RawClient client = server.ConnectRaw(round % 2 == 0 ? ByteOrder::Little : ByteOrder::Big);
    // A client that retains its resources leaves them by right.
    SendSoup(client, RandomBytes(100'000, round + GTEST_FLAG_GET(random_seed)), round, kOpcodes, kRequestsPerOpcode,
             {XCB_SET_CLOSE_DOWN_MODE});
    client.Connection().FinishSending();
    client.Connection().ReceiveToEnd(Duration{2000});
  }
  uint32_t pixmap = XCB_NONE;
  for (const auto& [depth, side] : kHugePixmaps) {
    RawClient client = server.ConnectRaw();
    pixmap = client.NewId();
    client.Send(XCB_CREATE_PIXMAP, depth, client.Body().U32(pixmap).U32(client.Root()).U16(side).U16(side));
    const uint32_t gc = client.NewId();
    client.Send(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(pixmap).U32(0));
    client.Send(XCB_POLY_FILL_RECTANGLE, 0, client.Body().U32(pixmap).U32(gc).U16(0).U16(0).U16(side).U16(side));
    ASSERT_EQ(client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(pixmap)).U16(16), side);
  }
  RawClient watcher = server.ConnectRaw();
  ASSERT_TRUE(Eventually(
      [&] { return watcher.Ask(XCB_GET_GEOMETRY, 0, watcher.Body().U32(pixmap)).ErrorCode() == XCB_DRAWABLE; }));
  const int64_t memoryAfter = cleanClient();
  std::cout << "after the first clean client " << (memoryBefore >> 20) << " MB, after the hostile ones "
            << (memoryAfter >> 20) << " MB\n";
  EXPECT_LT(memoryAfter - memoryBefore, kAllowedGrowth);
}

class Malformed : public TestWithParam<ByteOrder> {};

INSTANTIATE_TEST_SUITE_P(BothOrders, Malformed, Values(ByteOrder::Little, ByteOrder::Big));

TEST_P(Malformed, GCRequestsAreMeasuredBeforeAnythingElse) {
  constexpr uint8_t kYXBanded = 3;
  const XServer server;
  RawClient client = server.ConnectRaw(GetParam());
  const uint32_t gc = client.NewId();
  const auto createGC = [&](uint32_t id, uint32_t drawable, bool withValue) {
    base::ByteWriter body = client.Body().U32(id).U32(drawable).U32(XCB_GC_FOREGROUND);
    if (withValue) body.U32(5);
    return body;
  };
  const auto clip = [&](uint32_t context, size_t extra) {
    return client.Body().U32(context).I16(0).I16(0).U16(1).U16(2).U16(3).U16(4).Zeros(extra);
  };
  const struct {
    uint8_t opcode;
    uint8_t data;
    base::ByteWriter body;
    int error;
    uint32_t value;
  } cases[] = {
      // A value list one short, with a foreign id and no drawable.
      {XCB_CREATE_GC, 0, createGC(0x1, 0, false), XCB_LENGTH, 0},
      {XCB_CREATE_GC, 0, createGC(0x1, 0, true), XCB_ID_CHOICE, 0x1},
      {XCB_CREATE_GC, 0, createGC(gc, 0, true), XCB_DRAWABLE, 0},
      {XCB_CREATE_GC, 0, createGC(gc, client.Root(), true), 0, 0},
      // Half a rectangle, with an ordering beyond YXBanded and no GC.
      {XCB_SET_CLIP_RECTANGLES, kYXBanded + 1, clip(0x77, 4), XCB_LENGTH, 0},
      {XCB_SET_CLIP_RECTANGLES, kYXBanded + 1, clip(0x77, 0), XCB_VALUE, kYXBanded + 1},
      {XCB_SET_CLIP_RECTANGLES, kYXBanded, clip(0x77, 0), XCB_G_CONTEXT, 0x77},
      {XCB_SET_CLIP_RECTANGLES, kYXBanded, clip(gc, 4), XCB_LENGTH, 0},
      {XCB_SET_CLIP_RECTANGLES, kYXBanded, clip(gc, 0), 0, 0},
  };
  for (const auto& [opcode, data, body, error, value] : cases) {
    const XPacket answer = client.Check(opcode, data, body);
    EXPECT_EQ(answer.ErrorCode(), error) << "opcode " << int{opcode} << " " << answer.Sequence();
    if (error != 0 && error != XCB_LENGTH) EXPECT_EQ(answer.ErrorValue(), value) << answer.Sequence();
  }
}

class Nonsense : public TestWithParam<ByteOrder> {};

INSTANTIATE_TEST_SUITE_P(BothOrders, Nonsense, Values(ByteOrder::Little, ByteOrder::Big));

TEST_P(Nonsense, OfEveryOpcodeLeavesTheServerAnsweringOthers) {
  constexpr int kRounds = 12;
  constexpr int kRequestsPerOpcode = 3;
  constexpr int kOpcodes = 150;  // the core's, every extension's and some more
  // The administration extension would end the server when asked to, and the print extension would print.
  const XServer server{{.numbers = {{Setting::EnableAdminExtension, 0}, {Setting::PrintMode, 0}}}};
  const XClient bystander = server.Connect();
  for (int round = 0; round < kRounds; ++round) {
    RawClient client = server.ConnectRaw(GetParam());
    SendSoup(client, RandomBytes(100'000, round + GTEST_FLAG_GET(random_seed)), round, kOpcodes, kRequestsPerOpcode);
    client.Connection().FinishSending();
    client.Connection().ReceiveToEnd(Duration{2000});  // a request may have put the client to sleep for good
    ASSERT_TRUE(bystander.Sync()) << "round " << round << "\n" << server.Log();
  }
}

}  // namespace
}  // namespace testing
