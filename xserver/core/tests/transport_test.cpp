// Addresses, socket error reports, settings and message inserts.
#include <gtest/gtest.h>

#include "base/enums.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/transport/transport_table.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace xserver;
using xserver::Message;  // not GoogleTest's

TEST(Addresses, AreParsedInEveryNumericForm) {
  using enum Transport;
  const std::tuple<const char*, Transport, std::optional<uint32_t>> cases[] = {
      {" 10.1 ", Tcp, 0x0A000001},
      {"0x7f.1", Tcp, 0x7F000001},
      {"1.2.772", Tcp, 0x01020304},
      {"010.0.0.9", Tcp, 0x0A000009},
      {"4294967295", Tcp, 0xFFFFFFFF},
      {"256.1.1.1", Tcp, {}},
      {"1.2.3.4.5", Tcp, {}},
      {"1.2.65536", Tcp, {}},
      {"1..2", Tcp, {}},
      {"host", Tcp, {}},
      {"", Tcp, {}},
      {"1.1", DECnet, (1025 << 16) + 2},
      {"64.1", DECnet, {}},
      {"1.1024", DECnet, {}},
      {"1", DECnet, {}},
  };
  SimulatedServer server;
  for (const auto& [text, transport, address] : cases) EXPECT_EQ(TransParseAddress(text, transport), address) << text;
}

// There is deliberately no simulated server here. The text is well formed, so the failure comes
// from the missing transport.
TEST(Addresses, AreNotParsedWhileNoTransportIsUp) {
  EXPECT_EQ(TransParseAddress("10.1", Transport::Tcp), std::nullopt);
  EXPECT_EQ(TransLastError(), SocketError::NetworkDown);
}

TEST(Transports, ATransportThatIsDownFailsWithoutReachingItsUndefinedOperations) {
  SimulatedServer server;
  // The test rests on this: without a library behind the row, its operations are the undefined
  // ones.
  ASSERT_EQ(transportTable.Row(Transport::DECnet).kind, LibraryKind::None);
  EXPECT_EQ(TransSocket(SocketKind::Stream, Transport::DECnet), kNoSocket);
  EXPECT_EQ(TransLastError(), SocketError::NetworkDown);
  EXPECT_EQ(TransGetHostByName("node", Transport::DECnet), std::nullopt);
  EXPECT_EQ(TransGetHostName(Transport::DECnet), std::nullopt);
  EXPECT_EQ(TransLastError(), SocketError::NetworkDown);
  // An undefined operation reports itself when it is called, so a count of 0 shows that the calls
  // above turned back before it.
  EXPECT_EQ(server.TimesReported(Message::UndefinedFunction), 0);
}

TEST(Sockets, AConnectionIsShutDownBeforeItIsClosed) {
  SimulatedServer server;
  SimulatedClient client = server.Connect();
  // The simulated socket notes what the server does to it, and can still be asked after the
  // client's record is closed down.
  CloseDownClient(client.Record());
  EXPECT_TRUE(client.socket->shutDownByServer);
  EXPECT_TRUE(client.socket->closedByServer);
}

TEST(SocketErrors, AreReportedSparingly) {
  SimulatedServer server;
  for (int count = 0; count < 250; ++count) ReportSocketError(SocketError::WouldBlock, SocketOperation::Read);
  for (int count = 0; count < 25; ++count) ReportSocketError(SocketError::ConnectionReset, SocketOperation::Write);
  ReportSocketError(SocketError::AddressInUse, SocketOperation::Bind);
  // The 250 reads that would block share a single message and do not count as failures. Of the 26
  // real failures 19 are reported one by one, then one message says that the rest are muted, and
  // the other failures pass in silence.
  EXPECT_EQ(server.TimesReported(Message::RepeatedWouldBlock), 1);
  EXPECT_EQ(server.TimesReported(Message::SocketOperationFailed), 19);
  EXPECT_EQ(server.TimesReported(Message::SocketErrorsMuted), 1);
}

TEST(SocketErrors, AWouldBlockIsAFailureWhereTheOperationDoesNotWait) {
  SimulatedServer server;
  ReportSocketError(SocketError::WouldBlock, SocketOperation::Write);
  ReportSocketError(SocketError::WouldBlock, SocketOperation::Select);
  // A write or a select that would block is ordinary and leaves no failure message. For an accept
  // or a connect the same error counts as a failure, hence the 2 below.
  EXPECT_EQ(server.TimesReported(Message::SocketOperationFailed), 0);
  ReportSocketError(SocketError::WouldBlock, SocketOperation::Accept);
  ReportSocketError(SocketError::WouldBlock, SocketOperation::Connect);
  EXPECT_EQ(server.TimesReported(Message::SocketOperationFailed), 2);
}

TEST(Sockets, AVectorIsWrittenInOrderUntilTheSocketIsFull) {
  SimulatedServer server;
  SimulatedClient client = server.Connect();
  const int socket = ClientConnectionNumber(client.Record());
  // The capacity counts from the first byte that the server ever sent, so the set-up answer is
  // added to leave room for exactly 3 bytes.
  client.socket->capacity = client.socket->fromServer.size() + 3;
  const std::span<const uint8_t> buffers[] = {base::AsBytes("ab"), base::AsBytes("cd"), base::AsBytes("ef")};
  // The write stops inside a buffer: "ab" fits, and then one byte of "cd". The result counts bytes
  // over all the buffers, so whoever resumes must skip 3 bytes and not whole buffers.
  EXPECT_EQ(WriteVectorToSocket(socket, buffers), 3);
  EXPECT_TRUE(client.socket->fromServer.ends_with("abc"));
  // With no room at all the result is -1 with WouldBlock, not 0.
  EXPECT_EQ(WriteVectorToSocket(socket, buffers), -1);
  EXPECT_EQ(TransLastError(), SocketError::WouldBlock);
}

TEST(Sockets, AVectorWriteTellsOnlyAnEndedConnectionFromAFullSocket) {
  using enum SocketError;
  // First the error that the socket gives, then the one that the writer passes on. NoBuffers and
  // AccessDenied turn into WouldBlock, so they look the same as a full socket. The other four come
  // through unchanged.
  const std::pair<SocketError, SocketError> cases[] = {
      {NoBuffers, WouldBlock},
      {AccessDenied, WouldBlock},
      {ConnectionReset, ConnectionReset},
      {ConnectionAborted, ConnectionAborted},
      {NetworkDown, NetworkDown},
      {MessageTooLong, MessageTooLong},
  };
  SimulatedServer server;
  SimulatedClient client = server.Connect();
  const std::span<const uint8_t> buffers[] = {base::AsBytes("ab")};
  for (const auto& [error, told] : cases) {
    client.socket->writeError = error;
    EXPECT_EQ(WriteVectorToSocket(ClientConnectionNumber(client.Record()), buffers), -1);
    EXPECT_EQ(TransLastError(), told) << base::ToNumber(error);
  }
}

TEST(Sockets, AFullTableTurnsAwayOnlyTheNewcomer) {
  SimulatedServer server;
  std::vector<SimulatedClient> clients;
  while (clients.size() < kMaxSockets - 1) clients.push_back(server.Connect());
  // The table takes one client fewer than kMaxSockets. The next connection is closed at once, with
  // one message, while the last client admitted goes on working. The newcomer is not counted as
  // open.
  EXPECT_TRUE(server.Open().IsClosed());
  EXPECT_EQ(server.TimesReported(Message::NoMoreSessions), 1);
  EXPECT_TRUE(clients.back().RoundTrip());
  EXPECT_EQ(transportStatus.Counters(Transport::Tcp).openConnections, clients.size());
}

TEST(Settings, AreLoadedWithinTheirRangesAndRules) {
  using enum Setting;
  SimulatedServer server{{.numbers = {{KeyboardLayer, 7},
                                      {BatchDrawCount, 50},
                                      {BatchPeriod, 20},
                                      {DisplayNumber, 60000},
                                      {ReceiveBufferSize, 100},
                                      {BackingStoreMode, 3},
                                      {FontServerQuestion, 3},
                                      {ScreenWindowMode, -1},
                                      {KeepWindowsInWorkArea, 1},
                                      {GdiLines, 1}}}};
  // Most values are moved to the nearest bound, as 7 to 5 for KeyboardLayer. 59535 is the highest
  // display whose TCP port, 6000 plus the number, still fits in 16 bits. Others follow a rule: a
  // batch of 50 draws shrinks to the period of 20, a font server question of 3 falls back to 0,
  // and GdiLines brings ThinWidthOneLines with it.
  const std::pair<Setting, int> expected[] = {
      {KeyboardLayer, 5},    {BatchDrawCount, 20},    {DisplayNumber, 59535},     {ReceiveBufferSize, 4096},
      {BackingStoreMode, 2}, {FontServerQuestion, 0}, {KeepWindowsInWorkArea, 0}, {ThinWidthOneLines, 1},
  };
  for (const auto& [id, value] : expected) EXPECT_EQ(ActiveSetting(id), value) << FindSetting(id)->name;
  EXPECT_EQ(StoredSetting(BackingStoreMode), 2);
  // The corrected backing store mode is written back to the store, but the display number is
  // limited in the active copy alone.
  EXPECT_EQ(StoredSetting(DisplayNumber), 60000);
  // The display number cannot be changed while the server runs. The pattern size can, and it is
  // still held to its range: 1000 is accepted and becomes 256.
  EXPECT_FALSE(UpdateCachedSetting(DisplayNumber, 1));
  EXPECT_TRUE(UpdateCachedSetting(BestPatternSize, 1000));
  EXPECT_EQ(ActiveSetting(BestPatternSize), 256);
  EXPECT_EQ(GetFontCacheDirectory(), "<user>C0A80105");
}

TEST(Settings, TakeTheBatchPeriodAsStoredAndTheGdiThresholdAsSixteenBits) {
  using enum Setting;
  // The platform is set before the server is built, since its settings are loaded then. The hook
  // is global and outlasts the server, so the test puts NT back at the end.
  frontendHooks.GetWindowsPlatform = [] { return WindowsPlatform::Windows95; };
  SimulatedServer server{{.numbers = {{BatchDrawCount, 50000}, {BatchPeriod, 40000}, {FreeGdiThreshold, -1}}}};
  EXPECT_EQ(ActiveSetting(BatchPeriod), 40000);
  // The period of 40000 is kept, and it still caps the draw count, from 50000 to 40000.
  EXPECT_EQ(ActiveSetting(BatchDrawCount), 40000);
  EXPECT_EQ(ActiveSetting(FreeGdiThreshold), 90);  // 65535 percent
  frontendHooks.GetWindowsPlatform = [] { return WindowsPlatform::NT; };
}

TEST(Inserts, AreSafeWhateverTheFormatSays) {
  // Width, zero fill and left alignment are honoured, and the size letter l has no effect.
  EXPECT_EQ(FillInserts("%04lX %-3s|%c 100%%", InsertsOf(0xABu, "a", 'z')), "00AB a  |z 100%");
  // The argument decides how it is printed, not the letter: %d prints a text, and the "%s" inside
  // that text is not expanded again. %n takes the next argument like any other letter and writes
  // nothing to memory. The last %s has no argument left and the lone % has no letter, so both give
  // nothing, which leaves two blanks at the end.
  EXPECT_EQ(FillInserts("%s %d %n %s %", InsertsOf(-5, "%s", 7)), "-5 %s 7  ");
}

}  // namespace
}  // namespace testing
