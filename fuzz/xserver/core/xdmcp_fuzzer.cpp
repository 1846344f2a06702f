// Datagrams from a display manager, with time passing between them.
#include "xserver/core/xdmcp/packets.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/testing/simulation/simulated_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xserver::ParseManagerPacket({data, size});
  xserver::ParseBroadcastAddress(base::AsText({data, size}));

  testing::SimulatedServer server;
  base::ByteReader in{{data, size}};
  // This option outlives the server, so each run sets it anew rather than keep the value of the
  // run before.
  xserver::xdmcpOptions.takeFirstHost = in.U8() % 2 != 0;
  xserver::XdmcpOpen(xserver::XdmcpState(in.U8() % 3), "127.0.0.1");
  xserver::XdmcpRestart();
  while (!in.AtEnd()) {
    base::ByteWriter packet{base::ByteOrder::Big};
    packet.U16(1).U16(in.U8() % 16);
    const base::ByteSpan body = in.Bytes(in.U8());
    // The length comes from the body itself, so the header always agrees with it, whatever the
    // input holds.
    packet.U16(body.size()).Bytes(body);
    // The sender is port 177 on the loopback address, the host that was given to XdmcpOpen.
    server.network.datagramsToServer.push_back(
        {xserver::SocketAddress::Internet(xserver::kLoopbackAddress, 177), std::string(base::AsText(packet.View()))});
    // Moves the clock by 1 to 5101, so time passes even for a zero byte.
    server.AdvanceClock(1 + 20 * in.U8());
    server.Connect().Disconnect();
  }
  return 0;
}
