// Several clients on one socket.
#include "xserver/core/connection/proxy_link.h"

#include <gtest/gtest.h>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace xserver;

// Marks what it is given, so that the order of the steps shows on the wire.
class MarkingProxy final : public ProxyLink {
 public:
  using ProxyLink::ProxyLink;

 private:
  // A carried client has no descriptor of its own, so it is merely forgotten. Closing the shared
  // socket for it would cut off the other clients on it.
  void CloseClient(ClientRec& client) override {
    ForgetClient(client);
    if (client.osPrivate->direct) CloseDownFileDescriptor(client);
  }
  void ClientAttended(ClientRec&) override {}
  // Dropping the zero bytes keeps any padding of short writes out of the expected text.
  void Reencode(ClientRec&, std::vector<uint8_t>*, std::vector<uint8_t>& block) override { std::erase(block, 0); }
  // The index becomes a single digit, so client 2 shows as "#2". This holds for indices below 10.
  std::vector<uint8_t> SwitchEvent(ClientRec& client) override { return {'#', uint8_t('0' + client.index)}; }
  // Only a block sent uncompressed gets the mark, in front of its first byte.
  std::vector<uint8_t> Pack(std::vector<uint8_t> block, bool compress) override {
    if (!compress) block.insert(block.begin(), '!');
    return block;
  }
};

TEST(ProxyLink, KeepsEachClientsOutputInOrderBehindASwitch) {
  SimulatedServer server;
  SimulatedClient wire = server.Connect();
  MarkingProxy proxy{wire.Record()};
  ClientRec& carried = *proxy.AllocClientConnection();
  // The socket's capacity is below the 13 bytes expected, so the order has to hold even when
  // output cannot leave in one piece.
  wire.socket->capacity = 5;
  WriteToClient(wire.Record(), base::AsBytes("p"));
  WriteToClient(carried, base::AsBytes("ab"));
  proxy.UncompressedWriteToClient(carried, base::AsBytes("wxyz"));
  WriteToClient(carried, base::AsBytes("c"));
  // The carried client's three writes leave as one run behind a single switch, "#2" then "ab",
  // "!wxyz" and "c", with the uncompressed block kept in its place. The proxy's own "p" was
  // written first but comes last, behind its switch "#1".
  EXPECT_EQ(wire.Read().bytes, "#2ab!wxyzc#1p");

  CloseDownClient(carried);
  EXPECT_FALSE(wire.IsClosed());
  // The proxy's connection ends at once; its socket is closed with its client.
  wire.socket->writeError = SocketError::ConnectionReset;
  // The write still reports its 1 byte although the socket now fails. The error shows when the
  // proxy flushes, which returns -1.
  EXPECT_EQ(WriteToClient(wire.Record(), base::AsBytes("p")), 1);
  EXPECT_EQ(WriteToClient(wire.Record(), {}), 0);
  EXPECT_EQ(proxy.Flush(), -1);
  EXPECT_TRUE(wire.socket->shutDownByServer);
  EXPECT_FALSE(wire.socket->closedByServer);
  EXPECT_TRUE(wire.IsClosed());
}

TEST(ProxyLink, ACarriedClientsInsertedRequestMarksTheProxySocketByWhetherItIsWhole) {
  SimulatedServer server;
  SimulatedClient wire = server.Connect();
  MarkingProxy proxy{wire.Record()};
  ClientRec& carried = *proxy.AllocClientConnection();
  // Bytes 2 and 3 hold the length in units of 4 bytes, low byte first. Here 1 means 4 bytes, the
  // whole array, while the 3 below announces 12.
  const uint8_t whole[] = {127, 0, 1, 0};
  // A new client's input starts with its connection set-up, and the part announces more than both hold.
  const uint8_t part[] = {127, 0, 3, 0};
  ASSERT_TRUE(InsertFakeRequest(carried, whole));
  EXPECT_TRUE(socketSets.withInput.Has(proxy.Socket()));
  // The inserted request is read ahead of the set-up data the client already held. It has to be
  // consumed before the partial one goes in, or the whole one would still count as ready.
  EXPECT_EQ(ReadRequestFromClient(carried), 4);
  ASSERT_TRUE(InsertFakeRequest(carried, part));
  // The mark must be taken away as well as set: a carried client without a whole request gives the
  // proxy socket nothing to serve.
  EXPECT_FALSE(socketSets.withInput.Has(proxy.Socket()));
  // The clients are closed while the proxy still exists. Locals are destroyed in reverse order, so
  // the proxy goes before the server does.
  CloseDownClient(carried);
  CloseDownClient(wire.Record());
}

TEST(ProxyLink, ALargeRequestPutBackIsQueuedWhenTheClientHoldsNoInputOfItsOwn) {
  SimulatedServer server;
  SimulatedClient wire = server.Connect();
  MarkingProxy proxy{wire.Record()};
  ClientRec& carried = *proxy.AllocClientConnection();
  // Empties the input the new client starts with, so the request put back below finds nothing to
  // be placed in front of.
  ProxyLink::TakeUnreadInput(carried);
  PrepareLargeReqBuffer(carried, 8);
  AppendToLargeReqBuffer(carried, std::vector<uint8_t>{127, 0, 2, 0, 'a', 'b', 'c', 'd'});
  ASSERT_EQ(FinishLargeRequest(carried), 8);
  RememberCurrentRequest(carried);
  // Cleared first so that the check after the call shows whether putting the request back asked
  // for a yield.
  dispatchState.isItTimeToYield = false;
  UnreadCurrentRequest(carried);
  EXPECT_FALSE(dispatchState.isItTimeToYield);
  EXPECT_TRUE(HasWholeRequest(carried));
  EXPECT_EQ(ReadRequestFromClient(carried), 8);
  EXPECT_EQ(TextOf(carried.Request().subspan(4)), "abcd");
  CloseDownClient(carried);
  CloseDownClient(wire.Record());
}

TEST(ProxyLink, ALargeRequestCountsOnlyWhenItIsExactlyFull) {
  SimulatedServer server;
  ClientRec& client = server.Connect().Record();
  // Without a buffer prepared beforehand there is nothing to append to, and the call says so.
  EXPECT_FALSE(AppendToLargeReqBuffer(client, base::AsBytes("abcd")));
  // After 4 of 8 bytes, "ef" fits but leaves 6, so finishing gives 0. "efghi" would make 9 and is
  // refused. "efgh" makes exactly 8. It has to come last, because the check after the loop reads
  // the request it leaves behind.
  for (const std::string_view second : {"ef", "efghi", "efgh"}) {
    PrepareLargeReqBuffer(client, 8);
    AppendToLargeReqBuffer(client, base::AsBytes("abcd"));
    EXPECT_EQ(AppendToLargeReqBuffer(client, base::AsBytes(second)), second.size() <= 4);
    EXPECT_EQ(FinishLargeRequest(client), second.size() == 4 ? 8 : 0);
  }
  EXPECT_EQ(TextOf(client.Request()), "abcdefgh");
}

}  // namespace
}  // namespace testing
