// A proxy on the wire of a simulated server: the stream, the carried clients and their requests.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/core/dispatch/extensions.h"
#include "xserver/ext/lbx/extension_record.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"
#include "xserver/testing/simulation/blank_screen.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

constexpr uint8_t kGetModifierMapping = 10;
constexpr uint8_t kPolyFillRectangle = 19;
constexpr uint8_t kBeginLargeRequest = 35;
constexpr uint8_t kLargeRequestData = 36;
constexpr uint8_t kEndLargeRequest = 37;
constexpr uint8_t kBadAlloc = 11;

base::ByteVector Options(bool compressed) {
  base::ByteWriter list;
  list.U8(compressed ? 4 : 3);
  list.U8(0).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);  // no cache of the proxy's messages
  list.U8(1).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);  // nor of the server's
  list.U8(5).U8(3).U8(0);                                // events keep their size
  if (compressed) list.U8(2).U8(14).U8(1).U8(7).Text("XC-ZLIB").U8(3).U8(1).U8(6);
  return list.Take();
}

class LbxProxyTest : public TestWithParam<base::ByteOrder> {
 protected:
  SimulatedServer server_{{.initExtensions = &xserver::LbxExtensionInit}};
};

struct Carried {
  uint32_t id;
  uint32_t idBase;
};

uint32_t MakeFilledWindow(WireProxy& proxy, Carried client, uint32_t root, uint32_t pixel, bool compact) {
  const uint32_t window = client.idBase + 1;
  const uint32_t gc = client.idBase + 2;
  proxy.Send(client.id, XCB_CREATE_WINDOW, 0,
             proxy.Body().U32(window).U32(root).U16(0).U16(0).U16(20).U16(10).U16(0).U16(1).U32(0).U32(0));
  proxy.Send(client.id, XCB_MAP_WINDOW, 0, proxy.Body().U32(window));
  proxy.Send(client.id, XCB_CREATE_GC, 0, proxy.Body().U32(gc).U32(window).U32(XCB_GC_FOREGROUND).U32(pixel));
  if (compact) {
    // Both ids explicit; one rectangle at 0, 0 of 20 by 10, in one-byte codes; 2 bytes of padding.
    proxy.Send(client.id, proxy.Major(), kPolyFillRectangle,
               proxy.Body().U8(0xFF).U8(2).U32(window).U32(gc).U8(0).U8(0).U8(20).U8(10));
  } else {
    proxy.Send(client.id, XCB_POLY_FILL_RECTANGLE, 0, proxy.Body().U32(window).U32(gc).U16(0).U16(0).U16(20).U16(10));
  }
  return window;
}

// InternAtom of a four-letter name: 12 bytes, the name from byte 8.
base::ByteWriter AtomName(const WireProxy& proxy, std::string_view name) {
  return proxy.Body().U16(static_cast<uint16_t>(name.size())).U16(0).Text(name);
}

// Runs until the client's requests so far are done.
void Sync(WireProxy& proxy, uint32_t client) {
  const uint16_t sequence = proxy.Send(client, XCB_GET_INPUT_FOCUS, 0);
  for (;;) {
    const ProxyMessage message = proxy.Next(client);
    ASSERT_FALSE(message.bytes.empty());
    ASSERT_NE(message.U8(0), 0) << "error " << int(message.U8(1)) << " to request " << message.U16(2);
    if (message.U8(0) == 1 && message.U16(2) == sequence) return;
  }
}

TEST_P(LbxProxyTest, CarriesTwoClientsOverACompressedStream) {
  SimulatedClient wire = server_.Connect(GetParam());
  SimulatedClient bystander = server_.Connect();
  WireProxy proxy{wire, GetParam()};
  const std::string reply = proxy.Start(Options(true), true);
  ASSERT_EQ(reply[0], 1);
  EXPECT_EQ(reply[1], 4);  // options accepted
  const std::string expected{"\x00\x04\x00\x00\x01\x04\x00\x00\x02\x03\x00\x03\x03\x00", 14};
  EXPECT_EQ(reply.substr(8, expected.size()), expected);

  std::vector<Carried> clients;
  for (const uint32_t id : {1u, 2u}) {
    const ProxyMessage answer = proxy.AddClient(id);
    ASSERT_EQ(answer.client, id);
    ASSERT_EQ(answer.U8(0), 1);
    clients.push_back({id, answer.U32(12)});
  }
  EXPECT_NE(clients[0].idBase, clients[1].idBase);
  drawingCalls.clear();
  const uint32_t first = MakeFilledWindow(proxy, clients[0], wire.Root(), 0xFF0000, false);
  const uint32_t second = MakeFilledWindow(proxy, clients[1], wire.Root(), 0x00FF00, true);
  drawingCalls.clear();
  Sync(proxy, 1);
  Sync(proxy, 2);
  EXPECT_EQ(std::ranges::count(drawingCalls, "PolyFillRect 1"), 2) << PrintToString(drawingCalls);

  const ProxyMessage map = proxy.AnswerTo(1, proxy.Send(1, proxy.Major(), kGetModifierMapping));
  ASSERT_EQ(map.U8(0), 1);
  EXPECT_NE(map.U32(8), 0u);
  EXPECT_EQ(map.U32(4), 2u * map.U8(1));
  const ProxyMessage again = proxy.AnswerTo(2, proxy.Send(2, proxy.Major(), kGetModifierMapping));
  EXPECT_EQ(again.U32(8), map.U32(8));
  EXPECT_EQ(again.U32(4), 0u);
  EXPECT_EQ(again.bytes.size(), 32u);

  wire.Disconnect();
  for (const uint32_t window : {first, second}) {
    const XPacket error = bystander.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, bystander.Body().U32(window));
    EXPECT_EQ(error.ErrorCode(), XCB_WINDOW);
  }
}

TEST_P(LbxProxyTest, RefusesWhatDoesNotFit) {
  SimulatedClient wire = server_.Connect(GetParam());
  WireProxy proxy{wire, GetParam()};
  ASSERT_EQ(proxy.Start(Options(false), false)[0], 1);
  const uint8_t badLbxClient = proxy.ErrorBase();
  // A second StartProxy, a new client numbered 0, and a Switch to nobody.
  const uint16_t second = proxy.Send(0, proxy.Major(), WireProxy::kStartProxy, proxy.Body().U8(0));
  EXPECT_EQ(proxy.AnswerTo(0, second).U8(1), badLbxClient);
  const uint16_t zero = proxy.Send(0, proxy.Major(), WireProxy::kNewClient, proxy.Body().U32(0));
  EXPECT_EQ(proxy.AnswerTo(0, zero).U8(1), badLbxClient);
  ASSERT_EQ(proxy.AddClient(5).U8(0), 1);
  const uint16_t again = proxy.Send(0, proxy.Major(), WireProxy::kNewClient, proxy.Body().U32(5));
  EXPECT_EQ(proxy.AnswerTo(0, again).U8(1), badLbxClient);
  proxy.SendUncounted(5, proxy.Major(), kEndLargeRequest, proxy.Body());
  const uint16_t after = proxy.Send(5, XCB_GET_INPUT_FOCUS, 0);
  const ProxyMessage error = proxy.Next(5);
  EXPECT_EQ(error.U8(0), 0);
  EXPECT_EQ(error.U8(1), kBadAlloc);
  EXPECT_EQ(proxy.AnswerTo(5, after).U8(0), 1);
}

// A Delta request: the cached message at that index with some bytes changed.
base::ByteWriter DeltaItems(const WireProxy& proxy, uint8_t index, std::initializer_list<uint8_t> items) {
  base::ByteWriter body = proxy.Body();
  body.U8(static_cast<uint8_t>(items.size() / 2)).U8(index);
  for (const uint8_t item : items) body.U8(item);
  return body;
}

TEST_P(LbxProxyTest, DeltaRequestsRebuildTheProxysCachedRequests) {
  SimulatedClient wire = server_.Connect(GetParam());
  SimulatedClient bystander = server_.Connect();
  WireProxy proxy{wire, GetParam()};
  base::ByteWriter options;
  options.U8(3);
  options.U8(0).U8(8).U8(0).U8(0).U8(16).U8(0).U8(0).U8(16);  // 16 requests of up to 64 bytes from the proxy
  options.U8(1).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);    // none the other way
  options.U8(5).U8(3).U8(0);
  ASSERT_EQ(proxy.Start(options.View(), false)[0], 1);
  ASSERT_EQ(proxy.AddClient(1).U8(0), 1);
  const auto atomOf = [&](std::string_view name) {
    return bystander.Ask(XCB_INTERN_ATOM, 0, bystander.Body().U16(static_cast<uint16_t>(name.size())).U16(0).Text(name))
        .U32(8);
  };
  const auto answer = [&](uint16_t sequence) {
    const ProxyMessage message = proxy.AnswerTo(1, sequence);
    EXPECT_EQ(message.U8(0), 1) << "error " << int(message.U8(1));
    return message.U32(8);
  };
  constexpr uint8_t kDelta = 9;
  constexpr uint8_t kNameAt = 8;

  // Entry 0 holds "ABCD"; the delta makes "BBCD" of it, which becomes entry 1.
  const uint32_t first = answer(proxy.Send(1, XCB_INTERN_ATOM, 0, AtomName(proxy, "ABCD")));
  EXPECT_EQ(first, atomOf("ABCD"));
  const uint16_t rebuilt = proxy.Send(1, proxy.Major(), kDelta, DeltaItems(proxy, 0, {kNameAt, 1}));
  EXPECT_EQ(answer(rebuilt), atomOf("BBCD"));

  // A delta from an empty entry is refused, and takes no place in the cache.
  const uint16_t empty = proxy.Send(1, proxy.Major(), kDelta, DeltaItems(proxy, 9, {kNameAt, 1, kNameAt + 1, 1}));
  EXPECT_EQ(proxy.AnswerTo(1, empty).U8(0), 0);
  answer(proxy.Send(1, XCB_INTERN_ATOM, 0, AtomName(proxy, "CCCD")));  // entry 2 on both sides
  const uint16_t later = proxy.Send(1, proxy.Major(), kDelta, DeltaItems(proxy, 2, {kNameAt, 1}));
  EXPECT_EQ(answer(later), atomOf("DCCD"));
}

TEST_P(LbxProxyTest, CarriesAClientOfTheOtherByteOrder) {
  const base::ByteOrder other = GetParam() == base::ByteOrder::Little ? base::ByteOrder::Big : base::ByteOrder::Little;
  SimulatedClient wire = server_.Connect(GetParam());
  SimulatedClient bystander = server_.Connect();
  WireProxy proxy{wire, GetParam()};
  ASSERT_EQ(proxy.Start(Options(false), false)[0], 1);
  const ProxyMessage answer = proxy.AddClient(1, other);
  ASSERT_EQ(answer.U8(0), 1);
  const auto in = [&](const ProxyMessage& message, size_t offset) {
    return base::ByteReader{base::AsBytes(message.bytes).subspan(offset), other};
  };
  EXPECT_EQ(in(answer, 2).U16(), 11);  // the client's own order, but the length is the proxy's
  EXPECT_EQ(answer.U16(6), 3);
  // Replies carry the client's sequence numbers in its own order.
  const auto answerTo = [&](uint16_t sequence) {
    for (;;) {
      const ProxyMessage message = proxy.Next(1);
      if (message.bytes.empty() || (message.U8(0) <= 1 && in(message, 2).U16() == sequence)) return message;
    }
  };

  // The request's length is in the proxy's order, its fields in the client's.
  const uint16_t interned = proxy.Send(1, XCB_INTERN_ATOM, 0, base::ByteWriter{other}.U16(4).U16(0).Text("MIXD"));
  const ProxyMessage atom = answerTo(interned);
  ASSERT_EQ(atom.U8(0), 1) << "error " << int(atom.U8(1));
  const uint32_t expected = bystander.Ask(XCB_INTERN_ATOM, 1, bystander.Body().U16(4).U16(0).Text("MIXD")).U32(8);
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(in(atom, 8).U32(), expected);

  // A reply with data: its length reaches the proxy in the proxy's order.
  const ProxyMessage name = answerTo(proxy.Send(1, XCB_GET_ATOM_NAME, 0, base::ByteWriter{other}.U32(expected)));
  ASSERT_EQ(name.U8(0), 1) << "error " << int(name.U8(1));
  EXPECT_EQ(name.U32(4), 1u);
  EXPECT_EQ(in(name, 8).U16(), 4);
  EXPECT_EQ(name.bytes.substr(32, 4), "MIXD");
}

TEST_P(LbxProxyTest, RequestsSentRightBehindStartProxyAreDecompressed) {
  SimulatedClient wire = server_.Connect(GetParam());
  WireProxy proxy{wire, GetParam()};
  uint16_t asked = 0;
  const std::string reply = proxy.Start(Options(true), true, [&] {
    proxy.SendNewClient(1);
    asked = proxy.Send(1, XCB_GET_INPUT_FOCUS, 0);
  });
  ASSERT_EQ(reply[0], 1);
  ASSERT_EQ(reply[1], 4);
  EXPECT_EQ(proxy.Next(1).U8(0), 1);  // the connection answer
  EXPECT_EQ(proxy.AnswerTo(1, asked).U8(0), 1);
}

// Over a compressed stream too: what the socket does not take stays with the compressor until it does.
TEST_P(LbxProxyTest, RepliesKeepTheirFieldsWhileTheProxyReadsNothing) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    SimulatedClient wire = server_.Connect(GetParam());
    SimulatedClient bystander = server_.Connect();
    WireProxy proxy{wire, GetParam()};
    ASSERT_EQ(proxy.Start(Options(compressed), compressed)[0], 1);
    ASSERT_EQ(proxy.AddClient(1).U8(0), 1);
    const XPacket expected = bystander.Ask(XCB_GET_GEOMETRY, 0, bystander.Body().U32(wire.Root()));
    ASSERT_EQ(expected.U8(0), 1);

    // The proxy stops reading, so that the output of many requests waits for it.
    wire.socket->capacity = wire.socket->fromServer.size();
    proxy.Send(1, XCB_GET_INPUT_FOCUS, 0);
    SimulatedServer::Run();
    const uint16_t geometry = proxy.Send(1, XCB_GET_GEOMETRY, 0, proxy.Body().U32(wire.Root()));
    for (int request = 0; request < 255; ++request) proxy.Send(1, XCB_NO_OPERATION, 0);
    const uint16_t atom = proxy.Send(1, XCB_INTERN_ATOM, 0, AtomName(proxy, "WAIT"));  // 256 requests later
    SimulatedServer::Run();
    wire.socket->capacity = SIZE_MAX;

    const ProxyMessage reply = proxy.AnswerTo(1, geometry);
    ASSERT_EQ(reply.U8(0), 1);
    // Depth, root, position, size and border width; only the unused bytes from 22 on are cleaned.
    EXPECT_EQ(reply.U8(1), expected.U8(1));
    EXPECT_EQ(reply.U32(8), expected.U32(8));
    for (const size_t offset : {12, 14, 16, 18, 20})
      EXPECT_EQ(reply.U16(offset), expected.U16(offset)) << "at " << offset;
    EXPECT_EQ(reply.bytes.substr(22, 10), std::string(10, '\0'));
    EXPECT_EQ(proxy.AnswerTo(1, atom).U8(0), 1);
  }
}

TEST_P(LbxProxyTest, ALargeRequestReadWhileWaitingGivesTheStreamBackToItsClient) {
  SimulatedClient wire = server_.Connect(GetParam());
  SimulatedClient bystander = server_.Connect();
  WireProxy proxy{wire, GetParam()};
  ASSERT_EQ(proxy.Start(Options(false), false)[0], 1);
  ASSERT_EQ(proxy.AddClient(1).U8(0), 1);
  ASSERT_EQ(proxy.AddClient(2).U8(0), 1);
  bystander.Send(XCB_GRAB_SERVER);
  ASSERT_TRUE(bystander.RoundTrip());

  // Client 1 sends an InternAtom in pieces while it must wait; then the stream goes on with client 2.
  base::ByteWriter large = proxy.Body();
  large.U8(XCB_INTERN_ATOM).U8(0).U16(3).Bytes(AtomName(proxy, "LARG").View());
  proxy.SendUncounted(1, proxy.Major(), kBeginLargeRequest, proxy.Body().U32(3));
  proxy.SendUncounted(1, proxy.Major(), kLargeRequestData, large);
  const uint16_t interned = proxy.Send(1, proxy.Major(), kEndLargeRequest);
  proxy.SwitchTo(2);
  EXPECT_EQ(proxy.Next(0).U32(4), 0xFFFFFFFFu);  // told to listen to the grabbing client only
  bystander.Send(XCB_UNGRAB_SERVER);
  ASSERT_TRUE(bystander.RoundTrip());

  const ProxyMessage atom = proxy.AnswerTo(1, interned);
  ASSERT_EQ(atom.U8(0), 1) << "error " << int(atom.U8(1));
  EXPECT_EQ(atom.U32(8), bystander.Ask(XCB_INTERN_ATOM, 1, bystander.Body().U16(4).U16(0).Text("LARG")).U32(8));
  const uint16_t focus = proxy.Send(2, XCB_GET_INPUT_FOCUS, 0);
  const ProxyMessage answer = proxy.AnswerTo(2, focus);
  EXPECT_EQ(answer.U8(0), 1);
}

// The requests that set the sequence number and pass a request in pieces serve any client; an ordinary one never has
// its pieces put together.
TEST_P(LbxProxyTest, AnOrdinaryClientMayMoveItsSequenceAndSendPiecesOfARequest) {
  constexpr uint8_t kModifySequence = 6;
  SimulatedClient client = server_.Connect(GetParam());
  const uint8_t major = client.QueryExtension("LBX").U8(9);    // request 1
  client.Send(major, kModifySequence, client.Body().U32(11));  // request 2, and 10 more
  client.Send(major, kBeginLargeRequest, client.Body().U32(3));
  client.Send(major, kLargeRequestData, client.Body().U32(0));
  client.Send(major, kEndLargeRequest);
  client.Send(XCB_GET_INPUT_FOCUS);
  std::vector<std::tuple<int, int, uint16_t>> answers;  // error code, reply, sequence
  for (XPacket packet = client.Read(); !packet.bytes.empty(); packet = client.Read()) {
    answers.emplace_back(packet.ErrorCode(), packet.IsReply(), packet.Sequence());
    if (packet.IsReply()) break;
  }
  const std::vector<std::tuple<int, int, uint16_t>> expected{{kBadAlloc, 0, 12}, {0, 1, 13}};
  EXPECT_EQ(answers, expected);
}

TEST_P(LbxProxyTest, QueryExtensionAnswersFromTheListOfExtensionsWithTheirMasks) {
  constexpr uint8_t kQueryExtension = 32;
  const auto start = [&](SimulatedClient& wire) {
    auto proxy = std::make_unique<WireProxy>(wire, GetParam());
    EXPECT_EQ(proxy->Start(Options(false), false)[0], 1);
    EXPECT_EQ(proxy->AddClient(1).U8(0), 1);
    return proxy;
  };
  const auto query = [](WireProxy& proxy, std::string_view name) {
    base::ByteWriter body = proxy.Body();
    body.U32(static_cast<uint32_t>(name.size())).Text(name);
    return proxy.AnswerTo(1, proxy.Send(1, proxy.Major(), kQueryExtension, body));
  };
  SimulatedClient wire = server_.Connect(GetParam());
  std::unique_ptr<WireProxy> proxy = start(wire);
  const ProxyMessage lbx = query(*proxy, "LBX");
  EXPECT_EQ(std::tuple(lbx.U8(1), lbx.U32(4), lbx.U8(8), lbx.U8(9), lbx.U8(10), lbx.U8(11)),
            std::tuple(0, 0u, 1, proxy->Major(), proxy->EventBase(), proxy->ErrorBase()));
  EXPECT_EQ(query(*proxy, "LB").U8(8), 0);  // a prefix names nothing
  xserver::AddExtensionAlias("LOW-BANDWIDTH", *xserver::FindExtension("LBX"));
  EXPECT_EQ(query(*proxy, "LOW-BANDWIDTH").U8(9), proxy->Major());

  // 44 requests: the masks take 6 bytes each, padded to 8.
  const xserver::lbx::LbxExtensionRecord* record = xserver::lbx::LbxFindExtension("LBX");
  ASSERT_NE(record, nullptr);
  const base::ByteVector replies{1, 2, 3, 4, 5, 0xF6};
  const base::ByteVector events{0x10, 0, 0, 0, 0, 0x08};
  ASSERT_TRUE(xserver::lbx::LbxRegisterExtensionMasks(record->index, 44, replies, events));
  const ProxyMessage masked = query(*proxy, "LBX");
  EXPECT_EQ(std::tuple(masked.U8(1), masked.U32(4), masked.U8(9)), std::tuple(44, 4u, proxy->Major()));
  EXPECT_EQ(masked.bytes.substr(32), std::string("\1\2\3\4\5\xF6\0\0\x10\0\0\0\0\x08\0\0", 16));
  EXPECT_FALSE(xserver::lbx::LbxRegisterExtensionMasks(record->index, 48, replies, events));  // 7 bytes needed

  // A new generation lists only what it registered.
  server_.Reset();
  SimulatedClient again = server_.Connect(GetParam());
  std::unique_ptr<WireProxy> next = start(again);
  const ProxyMessage plain = query(*next, "LBX");
  EXPECT_EQ(std::tuple(plain.U8(1), plain.U32(4), plain.U8(8)), std::tuple(0, 0u, 1));
  EXPECT_EQ(query(*next, "LOW-BANDWIDTH").U8(8), 0);
}

TEST_P(LbxProxyTest, StopProxyEndsTheCarriedClientsAndLeavesAnOrdinaryConnection) {
  constexpr uint8_t kStopProxy = 2;
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    SimulatedClient wire = server_.Connect(GetParam());
    SimulatedClient bystander = server_.Connect();
    WireProxy proxy{wire, GetParam()};
    ASSERT_EQ(proxy.Start(Options(compressed), compressed)[0], 1);
    const ProxyMessage answer = proxy.AddClient(1);
    ASSERT_EQ(answer.U8(0), 1);
    const uint32_t window = MakeFilledWindow(proxy, {1, answer.U32(12)}, wire.Root(), 0xFF, false);
    Sync(proxy, 1);
    // Only the proxy's own client may stop it.
    const uint16_t refused = proxy.Send(1, proxy.Major(), kStopProxy);
    EXPECT_EQ(proxy.AnswerTo(1, refused).U8(1), proxy.ErrorBase());

    // The stream ends with StopProxy; what follows it is plain, even when it arrives with it.
    proxy.Send(0, proxy.Major(), kStopProxy);
    base::ByteWriter focus{GetParam()};
    focus.U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1);
    wire.SendBytes(focus.View());
    const std::string reply = wire.ReceiveBytes(32);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(base::ByteReader(base::AsBytes(reply).subspan(2), GetParam()).U16(), proxy.Sequence(0) + 1);
    EXPECT_EQ(bystander.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, bystander.Body().U32(window)).ErrorCode(), XCB_WINDOW);
    EXPECT_FALSE(wire.IsClosed());
  }
}

INSTANTIATE_TEST_SUITE_P(BothOrders, LbxProxyTest, Values(base::ByteOrder::Little, base::ByteOrder::Big));

}  // namespace
}  // namespace testing
