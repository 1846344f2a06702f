// Framing, turns, output, the lives of clients, and extensions.
#include "xserver/core/dispatch/dispatch.h"

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <set>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using base::ByteOrder;
using namespace std::string_literals;
using namespace xserver;

// Tests the dispatcher through simulated clients whose sockets are strings, with a small echo
// extension as the request that can be timed, held back and counted. A request goes into a socket,
// the server runs, and the test reads the answer or the list of client indices that the echo
// handler has recorded. Clients are numbered from 1 in the order they connect, so the expected
// lists depend on the order of the Connect calls. The echo extension is the first one added and so
// gets this opcode. Hooks and swap tables that a test replaces outlive the fixture's members, so
// the tests put them back.
constexpr uint8_t kEcho = 128;

// An extension that answers with the request's list. A request with `hold` set is first put back once.
struct EchoReq {
  // The only minor opcode in the request table below; another one, such as 9, is answered with a
  // Request error.
  static constexpr uint8_t kOpcode = 3;
  using Tail = uint16_t;
  RequestHeader header;
  // Comes back in the reply, which shows whether it was swapped exactly once.
  uint32_t hold;
};

// 8 bytes of header, 4 of `hold` and 20 unused make 32, so the list begins at offset 32 of the
// reply.
struct EchoReply {
  ReplyHeader header;
  uint32_t hold;
  Pad<20> unused;
};

// The client index of each run of the handler, in order, including a run that ends in putting the
// request back.
std::vector<int> servedClients;

// The call is recorded first, so a length above 1 means that an echo has run before. A held
// request is therefore put back only if the list was empty when it arrived.
Status ProcEcho(ClientRec& client, const EchoReq& request, std::span<uint16_t> list) {
  servedClients.push_back(client.index);
  if (request.hold == 0 || servedClients.size() > 1) return SendReply(client, EchoReply{.hold = request.hold}, list);
  SuspendCurrentRequest(client);
  return Success;
}

constexpr RequestEntry kEchoRequests[] = {Handle<ProcEcho>()};

// Stands in for both the plain and the swapping procedure where a test needs a spec with its own
// `run`.
Status RunEcho(ClientRec& client) { return RunMinorRequest(kEchoRequests, client); }

ExtensionSpec EchoExtension(std::string_view name, int events = 0, int errors = 0) {
  return {.name = name,
          .eventCount = events,
          .errorCount = errors,
          .requests = kEchoRequests,
          .closeDown = NothingToCloseDown,
          .minorOpcode = StandardMinorOpcode};
}

struct Dispatch : Test {
  // The list is global and would otherwise still hold the previous test's entries.
  Dispatch() { servedClients.clear(); }

  static void SendEcho(RawClient& client) { client.Send(kEcho, EchoReq::kOpcode, client.Body().U32(0)); }

  // Sends the long form: a 16-bit length of 0, then the length in 32 bits. `units` counts 4-byte
  // words with the two of the header, and is not checked against the body, so a test can state a
  // false length.
  static void SendBig(SimulatedClient& client, uint32_t units, const base::ByteWriter& body) {
    client.Record().bigRequests = true;
    client.SendBytes(client.Body().U8(kEcho).U8(EchoReq::kOpcode).U16(0).U32(units).Bytes(body.View()).View());
  }

  static uint32_t MakePixmap(RawClient& client) {
    const uint32_t pixmap = client.NewId();
    client.Check(XCB_CREATE_PIXMAP, 1, client.Body().U32(pixmap).U32(client.Root()).U16(1).U16(1));
    return pixmap;
  }

  // Looks in the resource table itself, so it also works when the client that made the pixmap is
  // gone.
  static bool Exists(uint32_t pixmap) { return LookupIDByType(pixmap, kPixmapResource) != nullptr; }

  // Adds ECHO with 10 event codes in each generation, so it is there again after a reset.
  SimulatedServer server{{.initExtensions = [] { AddExtension(EchoExtension("ECHO", 10)); }}};
};

TEST_F(Dispatch, ServesARequestOnlyWhenItIsWhole) {
  SimulatedClient client = server.Connect(ByteOrder::Big);
  // A GetAtomName request for atom 1, as a big-endian client sends it. The server runs before each
  // byte is added, so 0 to 7 bytes are seen to give no answer. The `s` suffix keeps the zero bytes
  // in the string.
  for (const char byte : "\x11\0\0\2\0\0\0\1"s) {
    server.Run();
    EXPECT_EQ(client.socket->fromServer, "");
    client.socket->toServer += byte;
  }
  EXPECT_EQ(client.Read().Text(32, 7), "PRIMARY");
}

TEST_F(Dispatch, ReportsBadOpcodesAndLengths) {
  for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    SimulatedClient client = server.Connect(order);
    // Opcodes 120 and 126 lie in the gap between the core requests and NoOperation at 127; 129 and
    // 255 are past the one extension.
    for (const int opcode : {0, 120, 126, 129, 255}) EXPECT_EQ(client.Check(opcode).ErrorCode(), XCB_REQUEST);
    // CreateWindow has 28 fixed bytes after its header, so 24 are too few. GetAtomName below takes
    // exactly 4, so 8 are too many.
    EXPECT_EQ(client.Check(XCB_CREATE_WINDOW, 0, client.Body().Zeros(24)).ErrorCode(), XCB_LENGTH);
    EXPECT_EQ(client.Ask(XCB_GET_ATOM_NAME, 0, client.Body().Zeros(8)).ErrorCode(), XCB_LENGTH);
    EXPECT_EQ(client.Check(XCB_SET_CLOSE_DOWN_MODE, 3).ErrorValue(), 3);
    const XPacket error = client.Check(kEcho, 9);
    EXPECT_EQ(error.U16(offsetof(xcb_request_error_t, minor_opcode)), 9);
    EXPECT_EQ(error.U8(offsetof(xcb_request_error_t, major_opcode)), kEcho);
    // A length of 0 announces the long form, which this client has not enabled.
    client.SendBytes(client.Body().U8(XCB_NO_OPERATION).U8(0).U16(0).View());
    EXPECT_EQ(client.Read().ErrorCode(), XCB_LENGTH);
  }
}

TEST_F(Dispatch, BoundsBigRequests) {
  constexpr uint32_t kLongest = 1048575;
  SimulatedClient client = server.Connect();
  // The body is two words shorter than the length, for the header. Without `hold` the list is
  // kLongest - 3 words, which is the reply's length.
  SendBig(client, kLongest, client.Body().Zeros(4 * (kLongest - 2)));
  EXPECT_EQ(client.Read().U32(4), kLongest - 3);
  // One unit too many is answered with an error, whereas the lengths in the loop below end the
  // connection.
  SendBig(client, kLongest + 1, client.Body().Zeros(4 * (kLongest - 1)));
  EXPECT_EQ(client.Read().ErrorCode(), XCB_LENGTH);
  // 0 and 1 are shorter than the header itself. 0x40000001 units are 0x100000004 bytes, which
  // would pass for 4 if the product were cut to 32 bits.
  for (const uint32_t units : {0u, 1u, kLongest + 2, 0x40000001u}) {
    SimulatedClient doomed = server.Connect();
    SendBig(doomed, units, doomed.Body());
    EXPECT_TRUE(doomed.IsClosed()) << units;
  }
}

TEST_F(Dispatch, ARestartedRequestRunsAgainAsItWasSent) {
  for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    // The handler holds a request back only when the list is empty, so each byte order needs a
    // fresh one.
    servedClients.clear();
    SimulatedClient client = server.Connect(order);
    SendBig(client, 4, client.Body().U32(1).U16(0x1234).U16(0x5678));
    SendEcho(client);
    // The second request must not overtake the one that was put back.
    EXPECT_EQ(client.Read().bytes, "");
    AttendClient(client.Record());
    const XPacket reply = client.Read();
    EXPECT_EQ(reply.Sequence(), 1);
    // Swapping again on the second run would turn 1 into 0x01000000.
    EXPECT_EQ(reply.U32(8), 1);
    EXPECT_EQ(reply.U16(34), 0x5678);
    EXPECT_EQ(client.Read().Sequence(), 2);
  }
}

TEST_F(Dispatch, LayersSeeSwappedRequestsInServerOrderFromTheOutsideIn) {
  static std::string seen;
  SetRequestLayer(RequestLayer::Screen, Opcode::GetXAtomName, [](ClientRec& client) {
    seen += " screen";
    return RunRequestBelow(RequestLayer::Screen, client);
  });
  SetRequestLayer(RequestLayer::Trace, [](ClientRec& client) {
    // Word 0 is the request's header and word 1 the atom. Plain assignment here and appending in
    // the screen layer make the text show which ran first.
    seen = "trace " + std::to_string(ListOf<uint32_t>(client.Request())[1]);
    return RunRequestBelow(RequestLayer::Trace, client);
  });
  SimulatedClient client = server.Connect(ByteOrder::Big);
  EXPECT_TRUE(client.Ask(XCB_GET_ATOM_NAME, 0, client.Body().U32(39)).IsReply());
  EXPECT_EQ(seen, "trace 39 screen");
  // The layers are taken off again, as their procedures would also see the requests of later
  // tests.
  SetRequestLayer(RequestLayer::Trace, nullptr);
  SetRequestLayer(RequestLayer::Screen, nullptr);
}

TEST_F(Dispatch, TheTraceSeesNoCookie) {
  static std::string traced;
  traceHooks.traceRunning = true;
  traceHooks.TraceConnectionOpen = [](ClientRec&, std::span<const uint8_t> request) { traced = TextOf(request); };
  server.Open().SetUp({"NAME", "secret"});
  traceHooks = {};
  // The 6 bytes of the cookie and their padding arrive as 8 zeros, so the length is still right.
  EXPECT_TRUE(traced.ends_with("NAME" + std::string(8, '\0')));
}

TEST_F(Dispatch, ServesHigherPrioritiesFirstAndSharesTimeAmongEquals) {
  SimulatedClient low = server.Connect();
  SimulatedClient high = server.Connect();
  low.Record().priority = -1;
  SendEcho(high);
  SendEcho(low);
  server.Run();
  EXPECT_EQ(servedClients, (std::vector{2, 1}));

  low.Record().priority = 0;
  servedClients.clear();
  // Client 2 has far more waiting than one turn allows. The position of client 1 in the list is
  // the number of requests served before it, which is the quota.
  for (int count = 0; count < 200; ++count) SendEcho(high);
  SendEcho(low);
  server.Run();
  EXPECT_EQ(std::ranges::find(servedClients, 1) - servedClients.begin(), kOrdinaryQuota);
}

TEST_F(Dispatch, AGrabHoldsAllButTheImperviousAndKeepsIgnoredClientsIgnored) {
  SimulatedClient grabber = server.Connect();
  SimulatedClient other = server.Connect();
  SimulatedClient impervious = server.Connect();
  SimulatedClient ignored = server.Connect();
  MakeClientGrabImpervious(impervious.Record());
  grabber.Check(XCB_GRAB_SERVER);
  IgnoreClient(ignored.Record());
  for (RawClient* client : {&other, &impervious, &ignored}) SendEcho(*client);
  server.Run();
  // The impervious client is number 3. The others' requests stay in their sockets.
  EXPECT_EQ(servedClients, std::vector{3});
  // The grab ends with its client, so client 2 is served, while the ignored client 4 still waits
  // for AttendClient.
  grabber.Disconnect();
  EXPECT_EQ(servedClients, (std::vector{3, 2}));
  AttendClient(ignored.Record());
  EXPECT_TRUE(ignored.Read().IsReply());
}

TEST_F(Dispatch, EachUngrabLetsOneWaitingGrabberIn) {
  SimulatedClient grabber = server.Connect();
  SimulatedClient first = server.Connect();
  SimulatedClient second = server.Connect();
  grabber.Check(XCB_GRAB_SERVER);
  for (RawClient* waiter : {&first, &second}) {
    // Each waiter's echo follows its own grab request, so its index in the list shows that its
    // grab has come through.
    waiter->Send(XCB_GRAB_SERVER);
    SendEcho(*waiter);
  }
  server.Run();
  EXPECT_EQ(servedClients, std::vector<int>{});
  // The ready clients are served from the highest index down, so the second grabs first.
  grabber.Check(XCB_UNGRAB_SERVER);
  EXPECT_EQ(servedClients, std::vector{3});
  EXPECT_TRUE(second.Read().IsReply());
  second.Check(XCB_UNGRAB_SERVER);
  EXPECT_EQ(servedClients, (std::vector{3, 2}));
  EXPECT_TRUE(first.Read().IsReply());
  // The first waiter holds the grab now, so the former grabber is shut out in its turn.
  EXPECT_FALSE(grabber.RoundTrip());
  first.Check(XCB_UNGRAB_SERVER);
  EXPECT_TRUE(grabber.RoundTrip());
}

TEST_F(Dispatch, OutputWaitsForASlowReaderAndEndsWithAHardError) {
  SimulatedClient slow = server.Connect();
  // Not a multiple of 4, so the output is cut in the middle of words and must go on from there.
  slow.socket->capacity = 1001;
  base::ByteWriter body = slow.Body().U32(0);
  for (int value = 0; value < 50'000; ++value) body.U16(value);
  slow.Send(kEcho, EchoReq::kOpcode, body);
  SendEcho(slow);
  // Another client is served while the long reply is still waiting for its reader.
  EXPECT_TRUE(server.Connect().RoundTrip());
  // The reply's list is the body without the 4 bytes of `hold`.
  EXPECT_EQ(slow.Read().bytes.substr(32), TextOf(body.View().subspan(4)));
  EXPECT_EQ(slow.Read().Sequence(), 2);

  // A full socket is waited for, but this error ends the client.
  slow.socket->writeError = SocketError::NetworkDown;
  SendEcho(slow);
  EXPECT_TRUE(slow.IsClosed());
}

TEST_F(Dispatch, AGrabberThatStopsReadingLosesItsGrab) {
  SimulatedClient grabber = server.Connect();
  SimulatedClient other = server.Connect();
  grabber.Check(XCB_GRAB_SERVER);
  // Its reply can't be written at all, and the others would wait behind the grab for as long as
  // that lasts.
  grabber.socket->capacity = 0;
  SendEcho(grabber);
  EXPECT_TRUE(other.RoundTrip());
}

TEST_F(Dispatch, KillClientEndsLiveAndRetainedClients) {
  SimulatedClient killer = server.Connect();
  std::vector<uint32_t> pixmaps;
  for (const int mode : {XCB_CLOSE_DOWN_RETAIN_PERMANENT, XCB_CLOSE_DOWN_RETAIN_TEMPORARY}) {
    SimulatedClient client = server.Connect();
    client.Send(XCB_SET_CLOSE_DOWN_MODE, mode);
    pixmaps.push_back(MakePixmap(client));
    client.Disconnect();
    // The client is gone but its pixmap stays, under either retain mode.
    EXPECT_TRUE(Exists(pixmaps.back()));
  }
  killer.Check(XCB_KILL_CLIENT, 0, killer.Body().U32(XCB_KILL_ALL_TEMPORARY));
  EXPECT_TRUE(Exists(pixmaps[0]));
  EXPECT_FALSE(Exists(pixmaps[1]));
  // Any resource id names its client, even one that has gone. The root window belongs to no
  // client, so it is refused below.
  killer.Check(XCB_KILL_CLIENT, 0, killer.Body().U32(pixmaps[0]));
  EXPECT_FALSE(Exists(pixmaps[0]));
  EXPECT_EQ(killer.Check(XCB_KILL_CLIENT, 0, killer.Body().U32(killer.Root())).ErrorCode(), XCB_VALUE);

  // Sent without waiting for an answer, since the client kills itself. The echo after it must not
  // be served.
  killer.Send(XCB_KILL_CLIENT, 0, killer.Body().U32(MakePixmap(killer)));
  SendEcho(killer);
  EXPECT_TRUE(killer.IsClosed());
  EXPECT_EQ(killer.socket->fromServer, "");
}

TEST_F(Dispatch, ASleepingClientIsFreedOnlyWhenItWakes) {
  SimulatedClient client = server.Connect();
  const uint32_t pixmap = MakePixmap(client);
  bool finished = false;
  // The callback is asked again until it gives true; it must wake the client before that.
  ClientSleep(client.Record(), [&](ClientRec* sleeper) {
    if (finished) ClientWakeup(*sleeper);
    return finished;
  });
  CloseDownClient(client.Record());
  EXPECT_TRUE(client.IsClosed());
  // The connection is closed, but the resources wait until the sleeper has woken.
  EXPECT_TRUE(Exists(pixmap));
  finished = true;
  server.Run();
  EXPECT_FALSE(Exists(pixmap));
}

TEST_F(Dispatch, AGoneClientThatWakesOnTheSelectThreadIsFreedByTheMainThread) {
  SimulatedClient client = server.Connect();
  ClientRec& record = client.Record();
  // Read now, since the record is freed before the slot is looked at for the last time.
  const int index = record.index;
  bool finished = false;
  ClientSleep(record, [&](ClientRec* sleeper) {
    if (finished) ClientWakeup(*sleeper);
    return finished;
  });
  CloseDownClient(record);
  finished = true;
  // Makes the server believe that it runs on the select thread, where the record must stay in its
  // slot. ProcessMainThreadWork then does the freeing.
  OnSelectThread = [] { return true; };
  ProcessWorkQueue();
  OnSelectThread = nullptr;
  EXPECT_EQ(clientTable.slots[index], &record);
  ProcessMainThreadWork();
  EXPECT_EQ(clientTable.slots[index], nullptr);
}

TEST_F(Dispatch, OnlyTheLastRunningClientCountsAsTheLast) {
  static int calls;
  calls = 0;
  desktopHooks.HandleLastClientGone = [](ClientRec&) { ++calls; };
  const SimulatedClient first = server.Connect();
  server.Connect().Disconnect();
  // A connection that was opened but never set up does not count as a client that leaves.
  server.Open().Disconnect();
  EXPECT_EQ(calls, 0);
  first.Disconnect();
  EXPECT_EQ(calls, 1);
  dispatchState.suppressLastClientAction = true;
  server.Connect().Disconnect();
  EXPECT_EQ(calls, 1);
  desktopHooks.HandleLastClientGone = nullptr;
}

TEST_F(Dispatch, ExtensionsGetCodesInOrderAndLoseThemAtAReset) {
  // Event codes run from 64 to 127. ECHO has taken 10 of the 64, so 60 more don't fit but the 54
  // of FULL do.
  EXPECT_EQ(AddExtension(EchoExtension("GREEDY", 60)), nullptr);
  ASSERT_TRUE(AddExtensionAlias("ALIAS", *AddExtension(EchoExtension("FULL", 54, 2))));
  SimulatedClient client = server.Connect(ByteOrder::Big);
  // Present, opcode 129, first event 74 (64 + 10), first error 128: the alias answers with the
  // codes of FULL.
  EXPECT_EQ(client.QueryExtension("ALIAS").Text(8, 4), "\1\x81\x4A\x80");
  // Names are compared with their case.
  EXPECT_EQ(client.QueryExtension("full").U8(8), 0);
  EXPECT_EQ(client.Ask(XCB_LIST_EXTENSIONS).bytes.substr(32), "\4ECHO\4FULL\5ALIAS");
  // The error codes of extensions end at 254.
  const ExtensionEntry* last = AddExtension(EchoExtension("LAST", 0, 125));
  ASSERT_NE(last, nullptr);
  // FULL has errors 128 and 129, so LAST gets 130 to 254 and leaves none for PAST.
  EXPECT_EQ(last->errorBase, 130);
  EXPECT_EQ(AddExtension(EchoExtension("PAST", 0, 1)), nullptr);
  // A later generation without FULL answers its opcode as no request, and knows no procedure of the last one.
  ASSERT_TRUE(RegisterProc("Reset", *GetScratchGC(1, *RootWindow()->screen), [] {}));
  server.Reset();
  // Only ECHO is added again after the reset, so the opcode that FULL had is free.
  EXPECT_EQ(server.Connect().Check(kEcho + 1, EchoReq::kOpcode).ErrorCode(), XCB_REQUEST);
  EXPECT_EQ(LookupProc("Reset", *GetScratchGC(1, *RootWindow()->screen)), nullptr);
}

TEST_F(Dispatch, AnExtensionNeedsAllItsProcedures) {
  ExtensionSpec spec = EchoExtension("INCOMPLETE");
  spec.closeDown = nullptr;
  EXPECT_EQ(AddExtension(spec), nullptr);
  spec = EchoExtension("INCOMPLETE");
  spec.minorOpcode = nullptr;
  EXPECT_EQ(AddExtension(spec), nullptr);
  spec = EchoExtension("INCOMPLETE");
  spec.requests = {};
  spec.run = &RunEcho;
  EXPECT_EQ(AddExtension(spec), nullptr);  // without its swapping twin
  spec.swap = &RunEcho;
  EXPECT_NE(AddExtension(spec), nullptr);
}

TEST_F(Dispatch, NamedProceduresAreReplacedByName) {
  static int called;
  const BorrowedGC scratch = GetScratchGC(1, *RootWindow()->screen);
  const GCRec& gc = *scratch;
  ASSERT_TRUE(RegisterProc("Paint", gc, [] { called = 1; }));
  ASSERT_TRUE(RegisterScreenProc("Fill", *gc.screen, [] { called = 2; }));
  // Same name and same screen, so this takes the place of the first entry.
  ASSERT_TRUE(RegisterProc("Paint", gc, [] { called = 3; }));
  LookupProc("Paint", gc)();
  EXPECT_EQ(called, 3);
  // A procedure registered for the screen is also found through a GC of that screen.
  LookupProc("Fill", gc)();
  EXPECT_EQ(called, 2);
  EXPECT_EQ(LookupProc("paint", gc), nullptr);
}

TEST_F(Dispatch, InsecureExtensionsAreHiddenFromUntrustedClientsOrFromAll) {
  SimulatedClient trusted = server.Connect();
  SimulatedClient untrusted = server.Connect();
  untrusted.Record().trustLevel = TrustLevel::Untrusted;
  // Trust is changed after the connection was made, so the request table has to be changed with
  // it.
  untrusted.Record().requestVector = &ProcVector(false, TrustLevel::Untrusted);
  const auto echo = [&] { return untrusted.Ask(kEcho, EchoReq::kOpcode, untrusted.Body().U32(0)); };
  // The bare 32 bytes of a reply, without any name.
  EXPECT_EQ(untrusted.Ask(XCB_LIST_EXTENSIONS).bytes.size(), 32);
  EXPECT_EQ(echo().ErrorCode(), XCB_REQUEST);
  // Hides the extension from trusted clients too, until it is declared secure below.
  StoreSetting(Setting::HideInsecureExtensions, 1);
  EXPECT_FALSE(trusted.QueryExtension("ECHO").U8(8));
  DeclareExtensionSecurity("ECHO", true);
  EXPECT_TRUE(untrusted.QueryExtension("ECHO").U8(8));
  EXPECT_TRUE(echo().IsReply());
}

TEST_F(Dispatch, ClientMessagesAreSwappedByTheirFormat) {
  SimulatedClient client = server.Connect(ByteOrder::Big);
  // The data word lies in memory as bytes 1, 2, 3, 4. Format 8 leaves them, 16 swaps each pair and
  // 32 reverses the four; 7 is no format, and its data arrives as zeros.
  for (const auto& [format, data] :
       {std::pair{8, "\1\2\3\4"s}, {16, "\2\1\4\3"s}, {32, "\4\3\2\1"s}, {7, "\0\0\0\0"s}}) {
    SendEventToClient(client.Record(),
                      ClientMessageEvent{.format = uint8_t(format), .messageType = 39, .data = {0x04030201}});
    const XPacket event = client.Read();
    EXPECT_EQ(event.U32(offsetof(xcb_client_message_event_t, type)), 39);
    EXPECT_EQ(event.Text(offsetof(xcb_client_message_event_t, data), 4), data);
  }
}

TEST(ReplySwapVector, HoldsASwapperForTheReplyOfEachCoreRequestThatHasOne) {
  // The opcodes of core requests that have a reply. The loop checks both directions: an entry for
  // each of these and none for the others.
  const std::set<int> replied = {3,  14, 15, 16,  17,  20,  21,  23,  26,  31,  38,  39, 40, 43,
                                 44, 47, 48, 49,  50,  52,  73,  83,  84,  85,  86,  87, 91, 92,
                                 97, 98, 99, 101, 103, 106, 108, 110, 116, 117, 118, 119};
  for (int opcode = 0; opcode < kOpcodeCount; ++opcode)
    EXPECT_EQ(IsImplemented(replySwapVector[opcode]), replied.contains(opcode)) << opcode;
}

TEST_F(Dispatch, CoreRepliesAreSwappedThroughTheVector) {
  static int swapped;
  static SwapProc own;
  // Kept in a static because the replacement can't capture it and has to pass the bytes on, or the
  // reply would go out unswapped.
  own = replySwapVector[XCB_GET_INPUT_FOCUS];
  replySwapVector[XCB_GET_INPUT_FOCUS] = [](std::span<uint8_t> bytes) {
    ++swapped;
    own(bytes);
  };
  SimulatedClient client = server.Connect(ByteOrder::Big);
  EXPECT_TRUE(client.Ask(XCB_GET_INPUT_FOCUS).IsReply());
  EXPECT_EQ(swapped, 1);
  replySwapVector[XCB_GET_INPUT_FOCUS] = own;
}

TEST_F(Dispatch, ASwappedSendEventIsConvertedByItsBaseType) {
  SimulatedClient client = server.Connect(ByteOrder::Big);
  const auto send = [&](uint8_t type) {
    // Destination, an empty event mask, then the 32 bytes of the event: its type and 31 zeros.
    base::ByteWriter body = client.Body().U32(client.Root()).U32(0).U8(type);
    return client.Check(XCB_SEND_EVENT, 0, body.Zeros(31));
  };
  // No converter: refused before the handler, which would name the type.
  const XPacket unknown = send(100);
  EXPECT_EQ(unknown.ErrorCode(), XCB_VALUE);
  EXPECT_EQ(unknown.ErrorValue(), 0);
  // Converted as an Expose; the handler then refuses the type that the client marked as sent.
  const XPacket marked = send(XCB_EXPOSE | 0x80);
  EXPECT_EQ(marked.ErrorCode(), XCB_VALUE);
  // The sent mark is left out to choose the converter, but the error gives the type as it came: 12
  // | 0x80 = 0x8C.
  EXPECT_EQ(marked.ErrorValue(), XCB_EXPOSE | 0x80);
}

TEST_F(Dispatch, DeviceEventsGoOutBeforeTheTurnEnds) {
  SimulatedClient client = server.Connect();
  TryClientEvents(&client.Record(), ExposeEvent{});
  FlushIfCriticalOutputPending();
  // An Expose on its own is not urgent and stays in the buffer. The key event makes the flush go
  // ahead, and the Expose leaves with it.
  EXPECT_TRUE(client.socket->fromServer.empty());
  TryClientEvents(&client.Record(), KeyButtonPointerEvent{.type = EventType::KeyPress});
  FlushIfCriticalOutputPending();
  EXPECT_EQ(client.socket->fromServer.size(), 2 * kEventSize);
}

TEST_F(Dispatch, AnEventThatNothingSwapsEndsTheServerForAClientOfTheOtherOrder) {
  SimulatedClient client = server.Connect(ByteOrder::Big);
  // Throws so that control comes back to the test at the point where the server would end.
  reportHooks.AbortServer = [] { throw std::runtime_error{"ended"}; };
  EventRec event{};
  event.type = EventType{kFirstExtensionEvent};
  EXPECT_THROW(WriteEventsToClient(client.Record(), {&event, 1}), std::runtime_error);
  EXPECT_EQ(server.TimesReported(xserver::Message::NotImplemented), 1);
}

TEST_F(Dispatch, AGrabShutsOutTheOthersWhileThereAreAny) {
  SimulatedClient grabber = server.Connect();
  EXPECT_TRUE(AnyClientsGrabImpervious());
  OnlyListenToOneClient(grabber.Record());
  // With no other client connected nobody is shut out, so the answer is still yes.
  EXPECT_TRUE(AnyClientsGrabImpervious());
  ListenToAllClients();
  SimulatedClient other = server.Connect();
  OnlyListenToOneClient(grabber.Record());
  EXPECT_FALSE(AnyClientsGrabImpervious());
  ListenToAllClients();
  EXPECT_TRUE(AnyClientsGrabImpervious());
}

TEST_F(Dispatch, AConnectionMarkedClosedIsNotedAndItsClientRetained) {
  SimulatedClient client = server.Connect();
  std::vector<ClientState> states;
  // `data` is the pointer to `states` given at registration, so the lambda needs no capture. The
  // callback is removed again while the vector still exists.
  const CallbackProcPtr note = [](CallbackListPtr*, void* data, void* callData) {
    static_cast<std::vector<ClientState>*>(data)->push_back(
        static_cast<NewClientInfoRec*>(callData)->client->clientState);
  };
  ASSERT_TRUE(AddCallback(&ClientStateCallback, note, &states));
  MarkConnectionClosed(client.Record());
  EXPECT_TRUE(DeleteCallback(&ClientStateCallback, note, &states));
  EXPECT_EQ(states, std::vector{ClientState::Retained});
  ASSERT_FALSE(ClosedConnections().empty());
  // The connection is only noted as closed here; its number is the newest in the list.
  EXPECT_EQ(ClosedConnections().back(), ClientConnectionNumber(client.Record()));
}

TEST_F(Dispatch, ASelectOnABadSocketClosesOnlyItsClient) {
  SimulatedClient bad = server.Connect();
  SimulatedClient good = server.Connect();
  EXPECT_EQ(NewestClient(), &good.Record());
  bad.socket->invalid = true;
  EXPECT_TRUE(bad.IsClosed());
  EXPECT_FALSE(good.IsClosed());
  EXPECT_EQ(NewestClient(), &good.Record());

  // On the select thread the main thread closes it.
  good.socket->invalid = true;
  OnSelectThread = [] { return true; };
  // Finds the bad socket but leaves it open, as the next line checks, until the main thread's work
  // is run.
  CheckConnections();
  OnSelectThread = nullptr;
  EXPECT_FALSE(good.socket->closedByServer);
  ProcessMainThreadWork();
  EXPECT_TRUE(good.socket->closedByServer);
  EXPECT_EQ(NewestClient(), nullptr);
}

TEST_F(Dispatch, OutputGoesOutInChunksOrAllAtOnceWhenTheBufferWouldOverflow) {
  SimulatedClient client = server.Connect();
  std::string& sent = client.socket->fromServer;
  // Drops what the server sent while the client connected.
  sent.clear();
  const auto write = [&](size_t count) { return WriteToClient(client.Record(), std::vector<uint8_t>(count, 7)); };
  EXPECT_EQ(write(10), 10);
  EXPECT_EQ(sent.size(), 0u);
  EXPECT_EQ(write(4090), 4090);  // onto 12 padded bytes
  // 12 bytes and 4092 padded ones make 4104. One chunk of 4096 goes out and 8 bytes stay behind.
  EXPECT_EQ(sent.size(), 4096u);
  EXPECT_EQ(write(7000), 7000);  // more than the buffer holds: everything at once
  EXPECT_EQ(sent.size(), 12 + 4092 + 7000u);
  // Padded to 8 bytes, which stay in the buffer until the flush. The result counts the 5 that were
  // passed.
  EXPECT_EQ(write(5), 5);
  EXPECT_EQ(FlushClient(client.Record()), 0);
  EXPECT_EQ(sent.size(), 12 + 4092 + 7000 + 8u);
}

}  // namespace
}  // namespace testing
